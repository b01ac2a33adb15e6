// The Win32 component on real files, registry keys and processes. The
// programs it starts are copies of the wizard stand-in, told through its
// environment to record how it was started.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "component/component.h"
#include "tests/support/win32_files.h"

namespace dravin {
namespace {

using win32files::environmentValue;
using win32files::narrow;
using win32files::readBytes;
using win32files::removeTree;
using win32files::widen;
using win32files::writeBytes;

// The stand-in as built, named the Windows way.
std::wstring standInPath() { return win32files::joinPath(win32files::buildTree(), L"tools\\isignup\\isignup.exe"); }

// A fresh folder under the temporary folder, with a blank in its name so that
// every path built in it needs quoting on a command line.
class TempFolder {
public:
    // The name joins the process id and a counter kept for the whole process, so two folders in
    // one run, or two test processes at once, never share a path. removeTree first clears anything
    // left under the same name by an earlier run.
    TempFolder() {
        static int serial = 0;
        wchar_t temp[MAX_PATH + 1];
        // The folder GetTempPathW gives ends in a backslash, so the new name is appended without
        // one.
        GetTempPathW(MAX_PATH + 1, temp);
        path_ = std::wstring(temp) + L"dravin component " + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(++serial);
        removeTree(path_);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    // Removes the whole tree, records and copied programs included; copying is deleted so that no
    // two objects remove the same folder.
    ~TempFolder() { removeTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }
    // A folder that already exists is kept as it is, because a failing CreateDirectoryW is
    // ignored.
    std::wstring folder(const std::wstring& name) const {
        const std::wstring sub = *this / name;
        CreateDirectoryW(sub.c_str(), nullptr);
        return sub;
    }

private:
    std::wstring path_;
};

// Sets an environment variable for the test's lifetime; children inherit it.
class ScopedEnvironment {
public:
    // Asked with no buffer, GetEnvironmentVariableW gives 0 for an unset variable; old_ then stays
    // empty and the destructor deletes the variable rather than setting it empty.
    ScopedEnvironment(std::wstring name, const std::wstring& value) : name_(std::move(name)) {
        const DWORD size = GetEnvironmentVariableW(name_.c_str(), nullptr, 0);
        if (size > 0) old_ = environmentValue(name_.c_str());
        SetEnvironmentVariableW(name_.c_str(), value.c_str());
    }
    // A null value removes the variable, so an unset variable is unset again afterwards.
    ~ScopedEnvironment() { SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::wstring name_;
    std::optional<std::wstring> old_;
};

// A registration under the user's App Paths, removed again afterwards.
class ScopedAppPath {
public:
    // The program path becomes the key's default value, the one read when the name is looked up.
    ScopedAppPath(const std::wstring& name, const std::wstring& program)
        : key_(L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + name) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                       static_cast<DWORD>((program.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    // Deletes only this key; the App Paths key above it stays.
    ~ScopedAppPath() { RegDeleteKeyW(HKEY_CURRENT_USER, key_.c_str()); }
    ScopedAppPath(const ScopedAppPath&) = delete;
    ScopedAppPath& operator=(const ScopedAppPath&) = delete;

private:
    std::wstring key_;
};

// What the stand-in wrote about its start.
struct Recorded {
    std::wstring commandLine;
    std::vector<std::wstring> arguments;
};

// Reads two files from the record folder: cmdline.txt with the raw command line, and args.txt with
// the argument count on its first line followed by one argument per line. If either is missing,
// the program did not run or did not record, and the result is nullopt.
std::optional<Recorded> readRecord(const std::wstring& folder) {
    const std::optional<std::string> commandLine = readBytes(folder + L"\\cmdline.txt");
    const std::optional<std::string> args = readBytes(folder + L"\\args.txt");
    if (!commandLine || !args) return std::nullopt;
    Recorded recorded{widen(*commandLine), {}};
    std::istringstream lines(*args);
    std::string line;
    std::getline(lines, line);
    const int count = std::atoi(line.c_str());
    // Stops at the count or at the end of the file, whichever comes first; an unreadable count
    // line gives 0 from atoi and so no arguments.
    for (int i = 0; i < count && std::getline(lines, line); ++i) recorded.arguments.push_back(widen(line));
    return recorded;
}

// A name no program on the machine carries, so only our own copies answer to it.
std::wstring probeName() { return L"dravinprobe" + std::to_wstring(GetCurrentProcessId()) + L".exe"; }

// FALSE lets CopyFileW overwrite an earlier copy; a failed copy is reported, but its path is still
// returned.
std::wstring copyStandIn(const std::wstring& folder, const std::wstring& name) {
    const std::wstring copy = folder + L"\\" + name;
    EXPECT_TRUE(CopyFileW(standInPath().c_str(), copy.c_str(), FALSE)) << narrow(copy);
    return copy;
}

class ComponentTest : public ::testing::Test {
protected:
    // Every test starts the recording program, so its absence stops the test at once; one file
    // tool is made per test and reused by each call.
    void SetUp() override {
        ASSERT_FALSE(environmentValue(L"DRAVIN_BUILD").empty()) << "DRAVIN_BUILD names the build tree";
        ASSERT_NE(GetFileAttributesW(standInPath().c_str()), INVALID_FILE_ATTRIBUTES) << narrow(standInPath());
        component_ = makeWin32Component();
        ASSERT_TRUE(component_->createFileTool(tool_).ok());
    }

    // Starts `program` with `argument`, waits for it, and gives what it recorded.
    std::optional<Recorded> runRecorded(const std::wstring& program, const std::wstring& argument) {
        // Each run gets its own numbered folder, so a run never reads the record an earlier run
        // left.
        const std::wstring record = temp_.folder(L"record " + std::to_wstring(++runs_));
        // Set in this process so that the started program inherits it; it is removed again when
        // runRecorded returns.
        ScopedEnvironment instruction(L"ISIGNUP_RECORD", record);
        EXPECT_TRUE(tool_->Path(program).ok());
        std::int32_t result = -1;
        // result starts at -1, so a Run that leaves it untouched fails the check against 0.
        const Status status = tool_->Run(argument, L"", 1, L"", 0, result);
        EXPECT_TRUE(status.ok()) << narrow(status.text);
        EXPECT_EQ(result, 0);
        // The record is complete only once the program has ended, so it is read after the wait.
        EXPECT_TRUE(tool_->WaitForExit().ok());
        return readRecord(record);
    }

    TempFolder temp_;
    std::unique_ptr<Component> component_;
    std::unique_ptr<FileTool> tool_;
    int runs_ = 0;
};

TEST_F(ComponentTest, TargetFolderIsAnExistingFolderWithoutSeparator) {
    std::unique_ptr<SystemInfo> info;
    ASSERT_TRUE(component_->createSystemInfo(info).ok());

    // The temporary folder as the user's settings name it, trailing backslash and all.
    const std::wstring chosen = temp_.folder(L"tmp");
    // TMP is given with a trailing backslash, which must not appear in the folder that comes back.
    ScopedEnvironment tmp(L"TMP", chosen + L"\\");
    std::wstring folder;
    ASSERT_TRUE(info->TargetFolder(folder).ok());
    EXPECT_EQ(folder, chosen);

    // With TMP set empty, whatever folder comes back must still exist, be a directory and lack a
    // trailing backslash. The two guards undo in reverse order, first restoring the backslashed
    // value and then the original.
    ScopedEnvironment reset(L"TMP", L"");
    ASSERT_TRUE(info->TargetFolder(folder).ok());
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), L'\\');
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << narrow(folder);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(ComponentTest, UserNameIsTheSignedInUser) {
    std::unique_ptr<SystemInfo> info;
    ASSERT_TRUE(component_->createSystemInfo(info).ok());
    std::wstring name;
    ASSERT_TRUE(info->UserName(name).ok());
    EXPECT_FALSE(name.empty());
    // Compared with USERNAME in this process's environment.
    EXPECT_EQ(name, environmentValue(L"USERNAME"));
}

TEST_F(ComponentTest, ExistsSeesOnlyFilesAndDeleteRemovesThem) {
    // The French shortcut name reaches the file system as one character.
    const std::wstring file = temp_ / L"Tamvo acc\u00e8s Internet gratuit.lnk";
    ASSERT_TRUE(writeBytes(file, "link")) << narrow(file);
    const std::wstring folder = temp_.folder(L"a folder.lnk");

    struct Case {
        std::wstring path;
        bool exists;
    };
    // Only the plain file counts: a folder with a .lnk name, a missing file and a file inside a
    // missing folder all report false.
    for (const Case& c : {Case{file, true}, Case{folder, false}, Case{temp_ / L"missing.lnk", false},
                          Case{temp_ / L"no folder\\missing.lnk", false}}) {
        // exists starts as the opposite of the expected answer, so an Exists call that leaves it
        // untouched fails.
        bool exists = !c.exists;
        ASSERT_TRUE(tool_->Path(c.path).ok());
        ASSERT_TRUE(tool_->Exists(exists).ok());
        EXPECT_EQ(exists, c.exists) << narrow(c.path);
    }

    ASSERT_TRUE(tool_->Path(file).ok());
    ASSERT_TRUE(tool_->Delete().ok());
    EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
    bool exists = true;
    ASSERT_TRUE(tool_->Exists(exists).ok());
    EXPECT_FALSE(exists);

    // Deleting what is not there says so, naming the file.
    const Status again = tool_->Delete();
    // A nonzero code, the full path, and ": " ahead of the reason.
    EXPECT_NE(again.code, 0);
    EXPECT_NE(again.text.find(file), std::wstring::npos) << narrow(again.text);
    EXPECT_NE(again.text.find(L": "), std::wstring::npos) << narrow(again.text);
}

TEST_F(ComponentTest, DeleteOfAReadOnlyFileFailsWithTheSystemsReason) {
    const std::wstring file = temp_ / L"kept.lnk";
    ASSERT_TRUE(writeBytes(file, "link")) << narrow(file);
    // A read-only file makes the deletion fail with access denied, and the file must still be
    // there afterwards.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(tool_->Path(file).ok());
    const Status status = tool_->Delete();
    EXPECT_EQ(status.code, ERROR_ACCESS_DENIED);
    EXPECT_NE(status.text.find(file), std::wstring::npos) << narrow(status.text);
    EXPECT_NE(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Each way a program is found; the recorded command line shows which copy ran.
TEST_F(ComponentTest, RunFindsTheProgramLikeTheShell) {
    const std::wstring name = probeName();
    const std::wstring byPath = copyStandIn(temp_.folder(L"on path"), name);
    const std::wstring byAppPaths = copyStandIn(temp_.folder(L"app paths"), name);
    const std::wstring byFolder = copyStandIn(temp_.folder(L"given folder"), name);
    // The argument file need not exist; only the text handed over is compared.
    const std::wstring argument = temp_ / L"tamvoreg.isp";

    auto ranProgram = [&](const std::wstring& program) -> std::wstring {
        const std::optional<Recorded> recorded = runRecorded(program, argument);
        if (!recorded) return L"(did not run)";
        EXPECT_EQ(recorded->arguments, std::vector<std::wstring>{argument});
        // The program's path is quoted at the start of the recorded command line, so the text
        // between the first two quotes names the copy that ran; with no closing quote the result
        // is empty.
        const std::size_t end = recorded->commandLine.find(L'"', 1);
        return recorded->commandLine.substr(1, end == std::wstring::npos ? 0 : end - 1);
    };

    // A path with a folder is used as given.
    EXPECT_EQ(ranProgram(byFolder), byFolder);

    const std::wstring path = environmentValue(L"PATH");
    // A relative entry and an empty entry come first and must be passed over; the copy's folder is
    // added last, so only the search path can lead to it.
    ScopedEnvironment searchPath(L"PATH", L".;;" + path + L";" + temp_ / L"on path");
    EXPECT_EQ(ranProgram(name), byPath);
    {
        // The registration comes before the search path.
        ScopedAppPath registration(name, byAppPaths);
        // Inside this scope the registration wins over the copy on the search path; once the key
        // is deleted, the search path's copy is found again.
        EXPECT_EQ(ranProgram(name), byAppPaths);
    }
    // Without an extension, ".exe" is tried as the shell does.
    EXPECT_EQ(ranProgram(name.substr(0, name.size() - 4)), byPath);
}

TEST_F(ComponentTest, RunFindsTheWizardThroughItsMachineRegistration) {
    HKEY key = nullptr;
    // The machine's registry is read only to decide on skipping; the run itself goes through the
    // component's own lookup.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\isignup.exe", 0,
                      KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        GTEST_SKIP() << "this prefix has no isignup.exe registered";
    RegCloseKey(key);
    const std::wstring argument = temp_ / L"tamvoreg.isp";
    const std::optional<Recorded> recorded = runRecorded(L"isignup.exe", argument);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->arguments, std::vector<std::wstring>{argument});
}

TEST_F(ComponentTest, RunHandsTheArgumentOverAsOneArgument) {
    const std::wstring program = standInPath();
    // The arguments hold blanks, quotes, backslashes before a quote, a trailing backslash,
    // non-ASCII letters and a tab. The command line must quote or escape each of these so that the
    // program's parser gives back the same single argument.
    const std::wstring arguments[] = {
        L"C:\\users\\Jan Peeters\\Temp\\tamvoreg.isp",
        L"C:\\temp\\tamvoreg.isp",
        L"C:\\Documents and Settings\\",
        L"a \"quoted\" word",
        L"back\\\\\"slash and quote",
        L"C:\\Temp\\Fran\u00e7ois \u00e8\\tamvoreg.isp",
        L"tab\there",
    };
    for (const std::wstring& argument : arguments) {
        const std::optional<Recorded> recorded = runRecorded(program, argument);
        ASSERT_TRUE(recorded) << narrow(argument);
        EXPECT_EQ(recorded->arguments, std::vector<std::wstring>{argument}) << narrow(recorded->commandLine);
    }
    // An empty argument must add nothing, not an empty quoted argument.
    const std::optional<Recorded> none = runRecorded(program, L"");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->arguments.empty()) << narrow(none->commandLine);
}

TEST_F(ComponentTest, TheStartedProgramReadsTheProfileItWasGiven) {
    const std::wstring profile = temp_.folder(L"Local Settings") + L"\\tamvoreg.isp";
    // The bytes, CRLF line ends included, must come back unchanged from the file the program was
    // given.
    const std::string bytes = "[Phone]\r\nPhone_Number = 1234567\r\n";
    ASSERT_TRUE(writeBytes(profile, bytes)) << narrow(profile);
    const std::wstring record = temp_.folder(L"record");
    ScopedEnvironment instruction(L"ISIGNUP_RECORD", record);
    ASSERT_TRUE(tool_->Path(standInPath()).ok());
    std::int32_t result = -1;
    ASSERT_TRUE(tool_->Run(profile, L"", 1, L"", 0, result).ok());
    ASSERT_TRUE(tool_->WaitForExit().ok());
    EXPECT_EQ(readBytes(record + L"\\profile.isp"), bytes);
}

TEST_F(ComponentTest, ProgramThatCannotStartFailsTheRunNamingItAndWhy) {
    const std::wstring name = probeName();
    const std::wstring inWorkingFolder = temp_.folder(L"working");
    copyStandIn(inWorkingFolder, name);
    const std::wstring notAProgram = temp_ / L"notes.exe";
    ASSERT_TRUE(writeBytes(notAProgram, "not a program\r\n")) << narrow(notAProgram);

    struct WorkingFolder {
        wchar_t previous[MAX_PATH + 1];
        // Puts the previous working folder back on any exit from the test, a failed ASSERT
        // included.
        WorkingFolder() { GetCurrentDirectoryW(MAX_PATH + 1, previous); }
        ~WorkingFolder() { SetCurrentDirectoryW(previous); }
    } restore;
    // The copy sits only in the working folder, so Run must not look there, even through the
    // relative "." entry added below.
    ASSERT_TRUE(SetCurrentDirectoryW(inWorkingFolder.c_str()));
    // A PATH that points at the working folder only relatively must not find it either.
    ScopedEnvironment searchPath(L"PATH", L".;" + environmentValue(L"PATH"));

    struct Case {
        std::wstring program;
        DWORD code;  // 0: any failure
    };
    const Case cases[] = {
        {name, ERROR_FILE_NOT_FOUND},               // only in the working folder
        {L"dravin-nowhere.exe", ERROR_FILE_NOT_FOUND},
        {temp_ / L"missing\\isignup.exe", 0},       // a folder that is not there
        {notAProgram, 0},                           // not an executable
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(tool_->Path(c.program).ok());
        std::int32_t result = 0;
        const Status status = tool_->Run(L"C:\\tamvoreg.isp", L"", 1, L"", 0, result);
        EXPECT_NE(status.code, 0) << narrow(c.program);
        if (c.code) {
            EXPECT_EQ(status.code, static_cast<std::int32_t>(c.code)) << narrow(status.text);
        }
        // rfind at position 0 checks that the text begins with the program exactly as given,
        // followed by " cannot be started".
        EXPECT_EQ(status.text.rfind(c.program + L" cannot be started", 0), 0u) << narrow(status.text);
        // The system's reason follows, not just the name.
        EXPECT_GT(status.text.size(), c.program.size() + 22) << narrow(status.text);
        // result was set to 0 beforehand, so a failed start must change it.
        EXPECT_NE(result, 0);
        // Nothing was started, so there is nothing to wait for.
        EXPECT_TRUE(tool_->WaitForExit().ok());
    }
}

TEST_F(ComponentTest, WaitForExitReturnsOnlyOnceTheProgramHasEnded) {
    // Nothing started yet: nothing to wait for.
    const DWORD idle = GetTickCount();
    ASSERT_TRUE(tool_->WaitForExit().ok());
    // The unsigned difference of GetTickCount readings gives the elapsed time even if the counter
    // wraps between them.
    EXPECT_LT(GetTickCount() - idle, 500u);

    // The stand-in writes its record only after its sleep.
    const std::wstring record = temp_.folder(L"record");
    // The program sleeps 1500 ms before recording; the 1400 ms bound below leaves room for the
    // counter's coarse steps.
    ScopedEnvironment wait(L"ISIGNUP_WAIT_MS", L"1500");
    ScopedEnvironment instruction(L"ISIGNUP_RECORD", record);
    ASSERT_TRUE(tool_->Path(standInPath()).ok());
    std::int32_t result = -1;
    const DWORD start = GetTickCount();
    ASSERT_TRUE(tool_->Run(L"x", L"", 1, L"", 0, result).ok());
    ASSERT_TRUE(tool_->WaitForExit().ok());
    EXPECT_GE(GetTickCount() - start, 1400u);
    // The record exists only if the program reached its end before the wait returned.
    EXPECT_TRUE(readRecord(record));

    // The program is gone: a second wait does not wait.
    const DWORD again = GetTickCount();
    ASSERT_TRUE(tool_->WaitForExit().ok());
    EXPECT_LT(GetTickCount() - again, 500u);
}

// The window of ours that other programs talk to while we wait.
struct WindowLog {
    // Tick counts at which each message arrived, 0 until it does; posted counts deliveries of the
    // posted message.
    std::atomic<DWORD> sentAt{0};
    std::atomic<DWORD> settingChangeAt{0};
    std::atomic<int> posted{0};
};
// The window procedure reaches the log only through this pointer, which points at one test's local
// log while that test runs.
WindowLog* windowLog = nullptr;

constexpr UINT kSent = WM_APP + 1;
constexpr UINT kPosted = WM_APP + 2;

// The reply 42 lets the sender tell that the message reached this procedure rather than default
// handling.
LRESULT CALLBACK logWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kSent:
        windowLog->sentAt = GetTickCount();
        return 42;
    case WM_SETTINGCHANGE:
        windowLog->settingChangeAt = GetTickCount();
        return 0;
    case kPosted:
        ++windowLog->posted;
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

TEST_F(ComponentTest, WhileWaitingSentMessagesAreAnsweredAndPostedOnesWait) {
    WindowLog log;
    windowLog = &log;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = logWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"DravinWaitProbe";
    RegisterClassW(&windowClass);
    // The window belongs to the test thread, so a message sent from another thread is delivered
    // only when this thread takes in sent messages, which can happen only inside WaitForExit.
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"probe", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                        nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    // Stands for a click that arrives while the wizard runs.
    PostMessageW(window, kPosted, 0, 0);

    ScopedEnvironment wait(L"ISIGNUP_WAIT_MS", L"2500");
    ASSERT_TRUE(tool_->Path(standInPath()).ok());
    std::int32_t result = -1;
    ASSERT_TRUE(tool_->Run(L"x", L"", 1, L"", 0, result).ok());

    std::atomic<bool> sentOk{false};
    std::atomic<bool> broadcastOk{false};
    std::atomic<DWORD_PTR> answer{0};
    // Sends after 300 ms, while the program still sleeps its 2500 ms; each send blocks this thread
    // until the test thread answers or 5000 ms pass.
    std::thread other([&] {
        Sleep(300);
        DWORD_PTR reply = 0;
        sentOk = SendMessageTimeoutW(window, kSent, 0, 0, SMTO_NORMAL, 5000, &reply) != 0;
        answer = reply;
        // The broadcast goes to every top-level window, the probe included, and succeeds only if
        // none of them fails to answer within the timeout.
        broadcastOk = SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                                          reinterpret_cast<LPARAM>(L"Environment"), SMTO_NORMAL, 5000, nullptr) != 0;
    });
    ASSERT_TRUE(tool_->WaitForExit().ok());
    const DWORD ended = GetTickCount();
    other.join();

    EXPECT_TRUE(sentOk);
    EXPECT_EQ(answer, 42u);
    EXPECT_TRUE(broadcastOk);
    // Both were answered while the program still ran, not after the wait.
    ASSERT_NE(log.sentAt.load(), 0u);
    ASSERT_NE(log.settingChangeAt.load(), 0u);
    // More than 1000 ms between each answer and the end of the wait shows it came during the run;
    // a send at about 300 ms with an end near 2500 ms leaves about 2200.
    EXPECT_GT(ended - log.sentAt, 1000u);
    EXPECT_GT(ended - log.settingChangeAt, 1000u);
    // The posted message was left alone, and is still queued.
    EXPECT_EQ(log.posted, 0);
    MSG msg;
    // Finding it shows it was kept rather than dropped; PM_REMOVE also empties the queue before
    // the window is destroyed.
    EXPECT_TRUE(PeekMessageW(&msg, window, kPosted, kPosted, PM_REMOVE));

    DestroyWindow(window);
    UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
    // The log is local to this test, so the pointer is cleared before the log goes away.
    windowLog = nullptr;
}

}  // namespace
}  // namespace dravin
