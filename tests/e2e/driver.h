#pragma once
// A small Win32 driver for end-to-end tests of Dravin.exe.
//
// It starts the program the way the shell would, in a world of its own (a
// temporary folder, two desktops, a cookie folder, the stand-in wizard's
// instructions), finds the program's windows, reads their state and works them
// as a person does: real mouse and keyboard input through SendInput, the close
// box found by asking the window where it is.
//
// Typical use:
//
//   e2e::Scene scene(L"my-test");                 // folders + shell-folder values
//   e2e::DravinProcess dravin = scene.start();    // TMP/TEMP point at scene.temp
//   HWND explain = e2e::waitForWindow(dravin.id(), e2e::kExplainClass);
//   e2e::clickClient(explain, e2e::centreOf(e2e::kExplainProceed));
//   HWND signup = e2e::waitForWindow(dravin.id(), e2e::kSignupClass);
//   e2e::chooseZoneByKeyboard(signup, L"051");
//   e2e::clickClient(signup, e2e::centreOf(e2e::kSignupProceed));
//   ASSERT_TRUE(dravin.waitForExit());
//
// Every wait polls for a state with a generous limit (kPatience) and pumps
// this thread's messages meanwhile. A DravinProcess that is still running when it
// goes out of scope is killed together with everything it started.
//
// The environment: DRAVIN_BUILD names the Windows build tree as a unix path
// (the tests run under Wine, where drive Z: is the unix root).

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/win32_files.h"

namespace e2e {

// How long any wait for the program may take before the test gives up. Meant
// for a slow machine, not as a measure of speed.
inline constexpr DWORD kPatience = 20000;

// How long a test watches for something that must not happen.
inline constexpr DWORD kQuietSpell = 1000;

// ---------------------------------------------------------------------------
// Where things are, as a person sees them on the screen.

inline constexpr wchar_t kSplashClass[] = L"frmSplash";
inline constexpr wchar_t kExplainClass[] = L"frmExplainnl";
inline constexpr wchar_t kSignupClass[] = L"frmDravinnl";
inline constexpr wchar_t kMessageBoxClass[] = L"#32770";
inline constexpr int kZoneListId = 100;

constexpr RECT clientBox(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

// Picture buttons and other places in client pixels (96 dots per inch).
inline constexpr RECT kSplashImage = clientBox(32, 16, 290, 150);
inline constexpr RECT kExplainProceed = clientBox(126, 328, 80, 27);
inline constexpr RECT kExplainCancel = clientBox(215, 328, 80, 27);
inline constexpr RECT kExplainBar = clientBox(0, 325, 423, 32);  // the visible strip of Image1
inline constexpr RECT kSignupProceed = clientBox(110, 138, 80, 27);
inline constexpr RECT kSignupCancel = clientBox(210, 138, 80, 27);
inline constexpr RECT kSignupBar = clientBox(0, 136, 401, 31);
inline constexpr RECT kSignupLabel1 = clientBox(40, 76, 243, 15);
inline constexpr RECT kSignupLabel2 = clientBox(50, 102, 297, 17);
inline constexpr RECT kSignupZoneList = clientBox(284, 72, 73, 24);

POINT centreOf(const RECT& r);

// ---------------------------------------------------------------------------
// Paths and files: the helpers the Wine tests share, in this namespace's words.

using win32files::buildTree;
using win32files::fileExists;
using win32files::filesIn;
using win32files::folderExists;
using win32files::joinPath;
using win32files::makeFolders;
using win32files::narrow;
using win32files::removeTree;
using win32files::setReadOnly;
using win32files::widen;

std::wstring dravinExe();  // <build>\app\Dravin.exe

// The bytes, read beside the running program; empty when unreadable.
inline std::string readFile(const std::wstring& path) {
    return win32files::readBytes(path, win32files::Sharing::anyone).value_or(std::string{});
}
inline void writeFile(const std::wstring& path, const std::string& bytes) { win32files::writeBytes(path, bytes); }

// ---------------------------------------------------------------------------
// The registry.

// Sets a text value (REG_SZ, stored with its NUL) for the lifetime of the
// object and puts back what stood there before (or removes it).
class RegistryOverride {
public:
    RegistryOverride(HKEY root, std::wstring key, std::wstring name, const std::wstring& text);
    ~RegistryOverride();
    RegistryOverride(const RegistryOverride&) = delete;
    RegistryOverride& operator=(const RegistryOverride&) = delete;

private:
    HKEY root_;
    std::wstring key_, name_;
    bool existed_ = false;
    DWORD type_ = 0;
    std::vector<BYTE> data_;
};

inline constexpr wchar_t kUserShellFoldersKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
inline constexpr wchar_t kMachineShellFoldersKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// ---------------------------------------------------------------------------
// The program's process.

struct EnvironmentEntry {
    std::wstring name;
    std::wstring value;
};

class DravinProcess {
public:
    // Starts `program` (Dravin.exe unless given) with this process's
    // environment, changed by `environment`, in a job that ends with it.
    static DravinProcess start(const std::vector<EnvironmentEntry>& environment, std::wstring program = {});
    // As start, but the program does not run until a SteppedProgram lets it.
    static DravinProcess startHeld(const std::vector<EnvironmentEntry>& environment);

    DravinProcess() = default;
    DravinProcess(DravinProcess&& other) noexcept;
    DravinProcess& operator=(DravinProcess&& other) noexcept;
    ~DravinProcess();  // kills the program and its children when still running

    bool started() const { return process_ != nullptr; }
    DWORD id() const { return id_; }
    bool running() const;
    // True when the process ended within `ms`.
    bool waitForExit(DWORD ms = kPatience);
    DWORD exitCode() const;
    void kill();

private:
    friend class SteppedProgram;
    static DravinProcess create(const std::vector<EnvironmentEntry>& environment, std::wstring program, bool held);

    HANDLE process_ = nullptr;
    HANDLE job_ = nullptr;
    HANDLE heldThread_ = nullptr;  // the first thread, while a held start keeps it still
    DWORD id_ = 0;
};

// Keeps every thread of a program still and lets it run in short steps, so
// that a window which stands only for milliseconds (the splash) is seen for
// certain: each check runs while the program stands still.
class SteppedProgram {
public:
    // `dravin` comes from DravinProcess::startHeld (or Scene::startHeld).
    explicit SteppedProgram(DravinProcess& dravin);
    ~SteppedProgram();  // lets the program run on
    SteppedProgram(const SteppedProgram&) = delete;
    SteppedProgram& operator=(const SteppedProgram&) = delete;

    // Lets the program run for about `microseconds`, then stops it again.
    void step(int microseconds);
    // Steps until `done` holds, checked while the program stands still; false
    // when the program ended or `ms` passed first.
    bool stepUntil(const std::function<bool()>& done, DWORD ms = kPatience, int microseconds = 300);

private:
    void freeze();
    void thaw();

    DravinProcess& dravin_;
    HANDLE main_;        // the program's first thread
    bool held_ = false;  // whether main_ is stopped by us
    std::vector<HANDLE> threads_;
};

// Processes started by `parentId` that still run (the wizard stand-in).
std::vector<DWORD> childProcesses(DWORD parentId);
// Ends one process by its id; true once it has ended.
bool endProcess(DWORD processId);

// A world for one run of the program: a folder of its own holding the
// temporary folder (where the profile lands), the user's desktop, the
// all-users desktop, the cookie folder and the stand-in wizard's record,
// with the three shell-folder values pointing at them until it goes.
struct Scene {
    // `name` becomes part of the folder names; `tempName` is the temporary
    // folder's own name (may hold blanks).
    explicit Scene(const std::wstring& name, const std::wstring& tempName = L"temp");
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    std::wstring root, temp, userDesktop, commonDesktop, cookies, record;

    std::wstring profilePath() const { return temp + L"\\tamvoreg.isp"; }

    // TMP/TEMP at `temp`, the stand-in told to record into `record`, plus `extra`.
    DravinProcess start(std::vector<EnvironmentEntry> extra = {}) const;
    DravinProcess startHeld(std::vector<EnvironmentEntry> extra = {}) const;
    // TMP and TEMP at this scene's temporary folder, the stand-in's record
    // folder, then `extra`.
    std::vector<EnvironmentEntry> environment(std::vector<EnvironmentEntry> extra) const;

private:
    std::vector<std::unique_ptr<RegistryOverride>> overrides_;
};

// ---------------------------------------------------------------------------
// Windows.

// Top-level windows of a process, optionally of one class; visible ones only
// when asked.
std::vector<HWND> windowsOf(DWORD processId, const wchar_t* className = nullptr, bool visibleOnly = false);
// The first visible top-level window of that class, polled for up to `ms`.
HWND waitForWindow(DWORD processId, const wchar_t* className, DWORD ms = kPatience);

struct WindowState {
    bool exists = false;
    bool visible = false;
    bool enabled = false;
    std::wstring className;
    std::wstring caption;
    RECT clientOnScreen{};  // the client area in screen coordinates
    SIZE clientSize{};
    HWND owner = nullptr;
};
WindowState stateOf(HWND window);

// Polls `ready` (pumping messages) until it holds or `ms` pass.
bool waitUntil(const std::function<bool()>& ready, DWORD ms = kPatience);
// True when `happened` stays false for the whole of `ms`.
bool staysFalse(const std::function<bool()>& happened, DWORD ms = kQuietSpell);

// Records, in order, the top-level windows other processes make visible.
// Create it before the process starts. It polls without pause on a thread of
// its own; a window visible for less than a poll's time can be missed.
class ShowWatcher {
public:
    struct Shown {
        DWORD processId;
        HWND window;
        std::wstring className;
    };
    ShowWatcher();
    ~ShowWatcher();
    ShowWatcher(const ShowWatcher&) = delete;
    ShowWatcher& operator=(const ShowWatcher&) = delete;

    // Top-level windows shown by that process, in order.
    std::vector<Shown> shownBy(DWORD processId) const;
    std::vector<std::wstring> classesShownBy(DWORD processId) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// ---------------------------------------------------------------------------
// Input, as a person gives it.

void moveMouse(POINT screen);
void clickAt(POINT screen);
void doubleClickAt(POINT screen);
void pressAt(POINT screen);    // button down only
void releaseAt(POINT screen);  // moves there, then button up
POINT toScreen(HWND window, POINT client);
void clickClient(HWND window, POINT client);
void doubleClickClient(HWND window, POINT client);

// The screen point of the window's close box (the centre of the area where
// WM_NCHITTEST answers HTCLOSE); false when it has none.
bool closeBoxPoint(HWND window, POINT& screen);
// Clicks the close box; false when there is none.
bool clickCloseBox(HWND window);

void pressKey(WORD virtualKey, int times = 1);

// Waits until `window` is the foreground window; clicks `harmlessClient`
// (a place that does nothing) to bring it there when it is not.
bool bringToFront(HWND window, POINT harmlessClient);

// ---------------------------------------------------------------------------
// The zone list of the sign-up window.

HWND zoneList(HWND signup);
std::wstring zoneListText(HWND signup);
int zoneListCount(HWND signup);
std::wstring zoneListItem(HWND signup, int index);
// With the keyboard: focus on the list, Home and then Down to the item.
bool chooseZoneByKeyboard(HWND signup, const std::wstring& zone);
// With the mouse: opens the list with its arrow and clicks the item (which
// must be among those shown without scrolling).
bool chooseZoneByMouse(HWND signup, const std::wstring& zone);
// Without the person: CB_SELECTSTRING, for tests about what follows.
bool chooseZoneDirectly(HWND signup, const std::wstring& zone);

// ---------------------------------------------------------------------------
// Message boxes.

enum class BoxIcon { none, error, question, exclamation, information, unknown };

struct MessageBoxInfo {
    HWND window = nullptr;
    HWND owner = nullptr;
    std::wstring title;
    std::wstring text;
    std::vector<std::wstring> buttons;  // visible buttons' texts, '&' removed
    std::vector<int> buttonIds;
    BoxIcon icon = BoxIcon::none;
};

HWND waitForMessageBox(DWORD processId, DWORD ms = kPatience);
MessageBoxInfo readMessageBox(HWND box);
// Clicks the box's OK button with the mouse.
bool pressOk(HWND box);

// ---------------------------------------------------------------------------
// Common roads through the program.

// Waits for the explanation window, clicks its proceed button and waits for
// the sign-up window; null when either does not come.
HWND openSignup(const DravinProcess& dravin);

// ---------------------------------------------------------------------------
// Pixels.

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> bgr;  // 0x00RRGGBB, row by row from the top
    std::uint32_t at(int x, int y) const { return bgr[static_cast<std::size_t>(y) * width + x]; }
};

// The window's client area as the screen shows it now (BitBlt from the
// screen's DC), for probing single pixels.
Pixels captureClient(HWND window);

}  // namespace e2e
