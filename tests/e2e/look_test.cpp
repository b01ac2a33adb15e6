// How the three windows look on the screen: pixels probed at fixed places of
// each client area, the frames, where the keyboard focus stays and which
// pointer shows over and beside the picture buttons.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"

namespace e2e {
namespace {

constexpr wchar_t kCaption[] = L"Registreer Tamvo gratis Internet-toegang";

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kLime = 0xDEE21E;
constexpr std::uint32_t kPill = 0x67185E;
constexpr std::uint32_t kListPurple = 0x500B5E;
constexpr std::uint32_t kLogoPurple = 0x660099;
constexpr std::uint32_t kDisc = 0xCCCC00;
constexpr std::uint32_t kRule = 0xC1C1C1;

struct Probe {
    const char* what;
    int x, y;
    std::uint32_t colour;
};

std::string hex(std::uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(colour));
    return text;
}

void expectProbes(const Pixels& shown, const std::vector<Probe>& probes) {
    for (const Probe& p : probes) {
        ASSERT_TRUE(p.x < shown.width && p.y < shown.height) << p.what << " lies outside the capture";
        EXPECT_EQ(hex(shown.at(p.x, p.y)), hex(p.colour)) << p.what << " at (" << p.x << "," << p.y << ")";
    }
}

// The probes every picture button shares, relative to its top-left corner:
// lime corners and edge columns around a purple pill, the word left alone.
void addButtonProbes(std::vector<Probe>& probes, const RECT& button) {
    const int x = button.left, y = button.top;
    probes.push_back({"button corner top left", x, y, kLime});
    probes.push_back({"button corner top right", x + 79, y, kLime});
    probes.push_back({"button corner bottom left", x, y + 26, kLime});
    probes.push_back({"button corner bottom right", x + 79, y + 26, kLime});
    probes.push_back({"button edge column", x + 1, y + 13, kLime});
    probes.push_back({"pill left end", x + 2, y + 13, kPill});
    probes.push_back({"pill above the word", x + 40, y + 4, kPill});
    probes.push_back({"pill below the word", x + 40, y + 22, kPill});
    probes.push_back({"pill top row", x + 40, y + 1, kPill});
    probes.push_back({"pill bottom row", x + 40, y + 25, kPill});
}

// No edge between a button and the bar: each corner equals the bar pixel
// just outside the button beside it.
void expectCornersMergeWithBar(const Pixels& shown, const RECT& button) {
    struct Pair {
        int x, y, outsideX, outsideY;
    } pairs[] = {{button.left, button.top, button.left - 1, button.top},
                 {button.right - 1, button.top, button.right, button.top},
                 {button.left, button.bottom - 1, button.left - 1, button.bottom - 1},
                 {button.right - 1, button.bottom - 1, button.right, button.bottom - 1},
                 {button.left + 40, button.top, button.left + 40, button.top - 1}};
    for (const Pair& p : pairs)
        EXPECT_EQ(hex(shown.at(p.x, p.y)), hex(shown.at(p.outsideX, p.outsideY)))
            << "edge between button and bar at (" << p.x << "," << p.y << ")";
}

// The window's own probes, then each picture button's on the bar beneath it.
void expectBarWithButtons(const Pixels& shown, std::vector<Probe> probes, std::initializer_list<RECT> buttons) {
    for (const RECT& button : buttons) addButtonProbes(probes, button);
    expectProbes(shown, probes);
    for (const RECT& button : buttons) expectCornersMergeWithBar(shown, button);
}

// The capture once the window has drawn itself: two captures a moment apart
// that agree and are not the black of a window not drawn yet.
Pixels settledCapture(HWND window) {
    Pixels last;
    waitUntil([&] {
        Pixels now = captureClient(window);
        const bool settled = now.width > 0 && now.bgr == last.bgr && now.at(0, 0) != 0;
        last = std::move(now);
        if (!settled) Sleep(100);
        return settled;
    });
    return last;
}

struct Frame {
    LONG style, exStyle;
    RECT window, client;  // both on the screen
    std::wstring text;
    HWND owner;
};

Frame frameOf(HWND window) {
    Frame f{};
    f.style = GetWindowLongW(window, GWL_STYLE);
    f.exStyle = GetWindowLongW(window, GWL_EXSTYLE);
    GetWindowRect(window, &f.window);
    const WindowState state = stateOf(window);
    f.client = state.clientOnScreen;
    f.text = state.caption;
    f.owner = GetWindow(window, GW_OWNER);
    return f;
}

// Centred on the screen, and the client area centred across the frame.
void expectCentred(const Frame& f) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_LE(std::abs(f.window.left + f.window.right - screenWidth), 2) << "not centred across the screen";
    EXPECT_LE(std::abs(f.window.top + f.window.bottom - screenHeight), 2) << "not centred down the screen";
    EXPECT_LE(std::abs((f.client.left - f.window.left) - (f.window.right - f.client.right)), 1)
        << "client area off centre within the frame";
}

void expectDialogFrame(HWND window) {
    const Frame f = frameOf(window);
    EXPECT_EQ(f.text, kCaption);
    EXPECT_EQ(f.style & WS_CAPTION, WS_CAPTION) << "no title bar";
    EXPECT_TRUE(f.style & WS_SYSMENU) << "no window menu and close box";
    EXPECT_FALSE(f.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) << "minimise or maximise box";
    EXPECT_FALSE(f.style & WS_THICKFRAME) << "resizable";
    // No task-bar button: owned by a window nobody sees, and not asking for one.
    EXPECT_FALSE(f.exStyle & WS_EX_APPWINDOW);
    ASSERT_NE(f.owner, nullptr) << "unowned, so it gets a task-bar button";
    EXPECT_FALSE(IsWindowVisible(f.owner));
    expectCentred(f);
    EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == window; })) << "the dialog is not the active window";
}

HWND visibleSplashOf(DWORD processId) {
    for (HWND window : windowsOf(processId, kSplashClass, true)) return window;
    return nullptr;
}

// The splash stands only while the explanation window loads: the program is
// let run in short steps until the splash is on the screen and drawn, and it
// stays there, still, for the probes.
TEST(LookSplash, FrameAndPicture) {
    // Each run is stepped finely enough to catch the splash; a run in which
    // the machine stalled the stepping itself is given a second chance.
    DravinProcess dravin;
    std::optional<SteppedProgram> stepped;  // keeps the splash still until the test ends
    HWND splash = nullptr;
    Pixels shown;
    for (int attempt = 0; attempt < 3 && !splash; ++attempt) {
        stepped.reset();
        dravin = DravinProcess::startHeld({});
        ASSERT_TRUE(dravin.started()) << "cannot start " << narrow(dravinExe());
        stepped.emplace(dravin);
        // A window not drawn yet shows black under Wine's X11 driver.
        ASSERT_TRUE(stepped->stepUntil([&] {
            if (!windowsOf(dravin.id(), kExplainClass, true).empty()) return true;
            splash = visibleSplashOf(dravin.id());
            if (!splash) return false;
            shown = captureClient(splash);
            return shown.width > 0 && shown.at(0, 0) != 0;
        })) << "the program ended or stalled before its explanation window";
        if (splash && !IsWindowVisible(splash)) splash = nullptr;  // gone before it was drawn
    }
    ASSERT_NE(splash, nullptr) << "the splash was never seen standing, drawn";

    EXPECT_EQ(shown.width, 350);
    EXPECT_EQ(shown.height, 183);
    expectProbes(shown, {
                            {"top-left corner", 0, 0, kWhite},
                            {"left margin, last column", 31, 90, kWhite},
                            {"right margin, first column", 322, 90, kWhite},
                            {"right margin, last column", 349, 90, kWhite},
                            {"top margin, last row", 138, 15, kWhite},
                            {"bottom margin, first row", 175, 166, kWhite},
                            {"bottom-right corner", 349, 182, kWhite},
                            {"logo block, top-left corner", 138, 16, kLogoPurple},
                            {"left of the logo block", 137, 16, kWhite},
                            {"logo block, bottom row", 138, 117, kLogoPurple},
                            {"below the logo block", 138, 118, kWhite},
                            {"full stop", 309, 105, kDisc},
                        });

    const Frame f = frameOf(splash);
    EXPECT_NE(f.style & WS_CAPTION, WS_CAPTION) << "a title bar";
    EXPECT_FALSE(f.style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_TRUE(f.exStyle & WS_EX_APPWINDOW) << "no task-bar button";
    EXPECT_EQ(f.text, L"");
    expectCentred(f);
    // Checked without a message, since the program stands still.
    EXPECT_EQ(GetClassLongPtrW(splash, GCLP_HICON), 0u) << "an icon of its own";
    EXPECT_EQ(GetClassLongPtrW(splash, GCLP_HICONSM), 0u) << "an icon of its own";
    // It takes no input, so it leaves the focus where it was.
    EXPECT_NE(GetForegroundWindow(), splash) << "the splash was made the active window";
}

TEST(LookExplain, FrameAndPixels) {
    DravinProcess dravin = DravinProcess::start({});
    ASSERT_TRUE(dravin.started()) << "cannot start " << narrow(dravinExe());
    HWND explain = waitForWindow(dravin.id(), kExplainClass);
    ASSERT_NE(explain, nullptr);
    expectDialogFrame(explain);

    const Pixels shown = settledCapture(explain);
    ASSERT_EQ(shown.width, 423);
    ASSERT_EQ(shown.height, 357);
    std::vector<Probe> probes = {
        {"window picture, top left", 0, 0, kWhite},
        {"rule, above it", 420, 55, kWhite},
        {"rule", 420, 56, kRule},
        {"rule, below it", 420, 57, kWhite},
        {"row above the strip", 60, 324, kWhite},
        {"strip, top left", 0, 325, kLime},
        {"strip, bottom left", 0, 356, kLime},
        {"strip, top right", 422, 325, kLime},
        {"strip, bottom right", 422, 356, kLime},
        {"strip left of the buttons", 60, 340, kLime},
        {"strip between the buttons", 210, 340, kLime},
        {"strip right of the buttons", 360, 340, kLime},
        {"strip above the buttons", 166, 326, kLime},
    };
    expectBarWithButtons(shown, probes, {kExplainProceed, kExplainCancel});
}

TEST(LookSignup, FrameAndPixels) {
    DravinProcess dravin = DravinProcess::start({});
    ASSERT_TRUE(dravin.started()) << "cannot start " << narrow(dravinExe());
    HWND signup = openSignup(dravin);
    ASSERT_NE(signup, nullptr);
    expectDialogFrame(signup);

    const Pixels shown = settledCapture(signup);
    ASSERT_EQ(shown.width, 401);
    ASSERT_EQ(shown.height, 167);
    std::vector<Probe> probes = {
        {"banner, top left", 0, 0, kWhite},
        {"banner's rule, last column", 399, 53, kRule},
        {"column 400 beside the rule", 400, 53, kWhite},
        {"column 400 at the top", 400, 0, kWhite},
        {"column 400 at the banner's foot", 400, 64, kWhite},
        {"background left of the labels", 20, 100, kWhite},
        {"first label's trailing blank", 281, 80, kWhite},
        {"between first label and list", 283, 80, kWhite},
        {"second label, blank left part", 52, 104, kWhite},
        {"row above the strip", 50, 135, kWhite},
        {"strip, top left", 0, 136, kLime},
        {"strip, bottom left", 0, 166, kLime},
        {"strip, top right", 400, 136, kLime},
        {"strip, bottom right", 400, 166, kLime},
        {"strip left of the buttons", 50, 150, kLime},
        {"strip between the buttons", 200, 150, kLime},
        {"strip right of the buttons", 350, 150, kLime},
    };
    expectBarWithButtons(shown, probes, {kSignupProceed, kSignupCancel});

    // The list's box is purple wherever the focus highlight does not lie: a
    // ring inside its sunken edge while it has the focus, the whole field
    // while its list is open. The open list is purple too.
    HWND list = zoneList(signup);
    ASSERT_NE(list, nullptr);
    const RECT box = kSignupZoneList;
    EXPECT_EQ(hex(shown.at(box.left + 2, box.top + 12)), hex(kListPurple)) << "ring inside the list's edge";
    SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(waitUntil([&] { return SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0) != 0; }));
    const Pixels open = settledCapture(signup);
    EXPECT_EQ(hex(open.at(box.left + 10, box.top + 12)), hex(kListPurple)) << "the list's box";
    EXPECT_EQ(hex(open.at(box.left + 40, box.top + 5)), hex(kListPurple)) << "the list's box";
    // The open list is a top-level window of the program's own.
    const std::vector<HWND> dropped = windowsOf(dravin.id(), L"ComboLBox", true);
    ASSERT_EQ(dropped.size(), 1u);
    const Pixels items = settledCapture(dropped.front());
    ASSERT_GT(items.width, 10);
    // Right of the short zone numbers, within the first item.
    EXPECT_EQ(hex(items.at(items.width - 22, 2)), hex(kListPurple)) << "the open list";
    SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0);
}

bool messageBoxShown(DWORD processId) { return !windowsOf(processId, kMessageBoxClass, true).empty(); }

void pressWithShift(WORD key) {
    INPUT inputs[4]{};
    for (INPUT& input : inputs) input.type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = VK_SHIFT;
    inputs[1].ki.wVk = key;
    inputs[2].ki.wVk = key;
    inputs[2].ki.dwFlags = KEYEVENTF_KEYUP;
    inputs[3].ki.wVk = VK_SHIFT;
    inputs[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, inputs, sizeof inputs[0]);
}

HWND focusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

// Enter and Escape press no picture button: the window stays, no message
// box comes, the program runs on.
void expectKeysPressNothing(DravinProcess& dravin, HWND window) {
    for (WORD key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key == VK_RETURN ? "Enter" : "Escape");
        pressKey(key);
        EXPECT_TRUE(staysFalse([&] { return !IsWindowVisible(window) || messageBoxShown(dravin.id()) || !dravin.running(); }));
    }
}

TEST(LookKeyboard, ExplanationIgnoresEnterAndEscape) {
    DravinProcess dravin = DravinProcess::start({});
    ASSERT_TRUE(dravin.started());
    HWND explain = waitForWindow(dravin.id(), kExplainClass);
    ASSERT_NE(explain, nullptr);
    ASSERT_TRUE(bringToFront(explain, {200, 200}));
    expectKeysPressNothing(dravin, explain);
}

TEST(LookKeyboard, SignupKeepsFocusOnZoneListAndIgnoresEnterAndEscape) {
    DravinProcess dravin = DravinProcess::start({});
    ASSERT_TRUE(dravin.started());
    HWND signup = openSignup(dravin);
    ASSERT_NE(signup, nullptr);
    ASSERT_TRUE(bringToFront(signup, {200, 30}));
    HWND list = zoneList(signup);
    ASSERT_TRUE(waitUntil([&] { return focusOf(signup) == list; })) << "the zone list lacks the focus";

    pressKey(VK_TAB);
    EXPECT_TRUE(staysFalse([&] { return focusOf(signup) != list; })) << "Tab moved the focus";
    pressWithShift(VK_TAB);
    EXPECT_TRUE(staysFalse([&] { return focusOf(signup) != list; })) << "Shift+Tab moved the focus";
    expectKeysPressNothing(dravin, signup);
    EXPECT_EQ(focusOf(signup), list);
}

HCURSOR shownCursor() {
    CURSORINFO info{};
    info.cbSize = sizeof info;
    return GetCursorInfo(&info) ? info.hCursor : nullptr;
}

// What a failing pointer check saw, for its message.
std::string pointerState(HWND window, HCURSOR arrow, HCURSOR hand) {
    const HCURSOR shown = shownCursor();
    POINT at{};
    GetCursorPos(&at);
    ScreenToClient(window, &at);
    return std::string("shown ") + (shown == arrow ? "arrow" : shown == hand ? "hand" : shown ? "another" : "none") +
           " at (" + std::to_string(at.x) + "," + std::to_string(at.y) + "), window " +
           (GetForegroundWindow() == window ? "in front" : "not in front");
}

struct PointerCase {
    const char* what;
    int x, y;
    bool hand;
};

// Cursor handles are the program's own and cannot be read from here, so the
// pointers are told apart by handle: one over the whole button, another
// beside it, the same as over the window picture far from any button. Each
// case starts from the other pointer, so that a reading cannot be left over
// from the point before.
void expectPointers(HWND window, const RECT& button) {
    const POINT middle = {button.left + 40, button.top + 13};
    const POINT away = {button.left + 40, button.top - 40};  // window picture or label
    moveMouse(toScreen(window, away));
    Sleep(300);
    const HCURSOR arrow = shownCursor();
    moveMouse(toScreen(window, middle));
    ASSERT_TRUE(waitUntil([&] { return shownCursor() != arrow; }, 3000)) << "no other pointer over the button";
    const HCURSOR hand = shownCursor();
    ASSERT_NE(hand, nullptr);

    const PointerCase cases[] = {
        {"top-left corner", button.left, button.top, true},
        {"top-right corner", button.right - 1, button.top, true},
        {"bottom-left corner", button.left, button.bottom - 1, true},
        {"bottom-right corner", button.right - 1, button.bottom - 1, true},
        {"left of it", button.left - 1, button.top + 13, false},
        {"right of it", button.right, button.top + 13, false},
        {"above it, on the bar", button.left + 40, button.top - 1, false},
        {"below it", button.left + 40, button.bottom, false},
    };
    // Under Wine on Xvfb a move now and then leaves the pointer as it was
    // until the next move (about one full test run in twenty). So a case is
    // tried once more, from a pixel beside its start, before it counts as
    // failed: a pointer that is wrong for a point stays wrong on every try.
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.what);
        const POINT start = c.hand ? away : middle;
        const HCURSOR from = c.hand ? arrow : hand;
        const HCURSOR expected = c.hand ? hand : arrow;
        bool shown = false;
        for (int attempt = 0; attempt < 2 && !shown; ++attempt) {
            moveMouse(toScreen(window, {start.x + attempt, start.y}));
            if (!waitUntil([&] { return shownCursor() == from; }, 3000)) continue;
            moveMouse(toScreen(window, {c.x, c.y}));
            shown = waitUntil([&] { return shownCursor() == expected; }, 3000);
        }
        EXPECT_TRUE(shown) << (c.hand ? "not the hand over the button: " : "not the arrow beside the button: ")
                           << pointerState(window, arrow, hand);
    }
}

TEST(LookPointer, HandOverEachPictureButtonArrowBeside) {
    DravinProcess dravin = DravinProcess::start({});
    ASSERT_TRUE(dravin.started());
    HWND explain = waitForWindow(dravin.id(), kExplainClass);
    ASSERT_NE(explain, nullptr);
    ASSERT_TRUE(bringToFront(explain, {200, 200}));
    for (const RECT& button : {kExplainProceed, kExplainCancel}) expectPointers(explain, button);

    clickClient(explain, centreOf(kExplainProceed));
    HWND signup = waitForWindow(dravin.id(), kSignupClass);
    ASSERT_NE(signup, nullptr);
    ASSERT_TRUE(bringToFront(signup, {200, 30}));
    for (const RECT& button : {kSignupProceed, kSignupCancel}) expectPointers(signup, button);
}

}  // namespace
}  // namespace e2e
