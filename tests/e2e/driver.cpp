/*
 * Drives a GUI program under test from outside the program. It launches the program suspended
 * inside a kill-on-close job with a merged environment, finds its top-level windows by
 * enumeration, reads their state and feeds it synthetic mouse and keyboard input through
 * SendInput. A held start can be handed to SteppedProgram, which keeps every thread suspended and
 * releases them all together in short timed slices. Scene builds a per-run folder tree under the
 * temp path and points three shell-folder registry values at it through RegistryOverride objects,
 * which put the old values back when destroyed. Waits go through waitUntil, which polls a
 * predicate while pumping this thread's messages; ShowWatcher polls on a thread of its own
 * instead.
 */
#include "tests/e2e/driver.h"

#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace e2e {

// Integer division truncates: for {0, 0, 80, 27} the centre is {40, 13}.
POINT centreOf(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// ---------------------------------------------------------------------------
// Paths and files.

std::wstring dravinExe() { return joinPath(buildTree(), L"app\\Dravin.exe"); }

// ---------------------------------------------------------------------------
// The registry.

RegistryOverride::RegistryOverride(HKEY root, std::wstring key, std::wstring name, const std::wstring& text)
    : root_(root), key_(std::move(key)), name_(std::move(name)) {
    HKEY k = nullptr;
    // Creates the key when it is absent. If that fails, nothing is saved or written, so existed_
    // stays false and the destructor would remove the value rather than restore it.
    if (RegCreateKeyExW(root_, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS)
        return;
    DWORD size = 0;
    // The first query passes a null buffer and only learns the size. The second reads the bytes,
    // and the resize after it trims the buffer to the size actually returned.
    if (RegQueryValueExW(k, name_.c_str(), nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
        data_.resize(size);
        existed_ = RegQueryValueExW(k, name_.c_str(), nullptr, &type_, data_.data(), &size) == ERROR_SUCCESS;
        data_.resize(size);
    }
    // The size is in bytes and includes the terminating NUL: a 4-character text takes (4 + 1) * 2
    // = 10 bytes. A failed write is not reported.
    RegSetValueExW(k, name_.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
}

RegistryOverride::~RegistryOverride() {
    HKEY k = nullptr;
    // When the key cannot be opened, the old value is neither restored nor removed.
    if (RegOpenKeyExW(root_, key_.c_str(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
    // Restores the saved type and the exact saved bytes, so a value of another type comes back as
    // it was, not as REG_SZ.
    if (existed_)
        RegSetValueExW(k, name_.c_str(), 0, type_, data_.data(), static_cast<DWORD>(data_.size()));
    else
        RegDeleteValueW(k, name_.c_str());
    RegCloseKey(k);
}

// ---------------------------------------------------------------------------
// The program's process.

namespace {

// Case-insensitive ordinal comparison, since environment variable names ignore case. A change to
// "temp" therefore replaces an inherited "TEMP" instead of adding a second entry.
bool sameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// This process's environment with `changes` applied, as CreateProcessW wants it.
std::vector<wchar_t> environmentBlock(const std::vector<EnvironmentEntry>& changes) {
    std::vector<EnvironmentEntry> entries;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        // The block is a run of NUL-terminated strings ended by an empty one; each step skips one
        // string plus its NUL.
        for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
            const std::wstring entry = p;
            const std::size_t equals = entry.find(L'=', 1);  // "=C:=C:\" entries start with '='
            // An entry with no '=' after its first character has no value to split off and is
            // dropped.
            if (equals == std::wstring::npos) continue;
            entries.push_back({entry.substr(0, equals), entry.substr(equals + 1)});
        }
        FreeEnvironmentStringsW(block);
    }
    // Each change replaces the value of an entry with the same name, ignoring case, or is
    // appended. Because changes apply in order, a later change with the same name wins over an
    // earlier one.
    for (const EnvironmentEntry& change : changes) {
        auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const EnvironmentEntry& e) { return sameName(e.name, change.name); });
        if (it != entries.end()) it->value = change.value;
        else entries.push_back(change);
    }
    // Keeps the block sorted by name, ignoring case. A length of -1 makes CompareStringOrdinal
    // compare up to each name's NUL.
    std::sort(entries.begin(), entries.end(), [](const EnvironmentEntry& a, const EnvironmentEntry& b) {
        return CompareStringOrdinal(a.name.c_str(), -1, b.name.c_str(), -1, TRUE) == CSTR_LESS_THAN;
    });
    std::vector<wchar_t> result;
    for (const EnvironmentEntry& e : entries) {
        const std::wstring line = e.name + L"=" + e.value;
        result.insert(result.end(), line.begin(), line.end());
        result.push_back(L'\0');
    }
    // A final NUL after the last entry's own NUL ends the block, e.g. "A=1\0B=2\0\0".
    result.push_back(L'\0');
    return result;
}

}  // namespace

DravinProcess DravinProcess::start(const std::vector<EnvironmentEntry>& environment, std::wstring program) {
    return create(environment, std::move(program), false);
}

DravinProcess DravinProcess::startHeld(const std::vector<EnvironmentEntry>& environment) {
    return create(environment, {}, true);
}

DravinProcess DravinProcess::create(const std::vector<EnvironmentEntry>& environment, std::wstring program, bool held) {
    // An empty program means the built Dravin.exe; startHeld always passes an empty one.
    if (program.empty()) program = dravinExe();
    DravinProcess result;
    // When the job cannot be made, the process still starts but outside any job, so kill falls
    // back to TerminateProcess on that one process.
    result.job_ = CreateJobObjectW(nullptr, nullptr);
    if (result.job_) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        // KILL_ON_JOB_CLOSE makes closing job_ end every process still in the job.
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(result.job_, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    std::vector<wchar_t> block = environmentBlock(environment);
    // The command line holds only the quoted path, so a path with blanks stays one argument.
    // CreateProcessW may write into it, hence the mutable buffer from data().
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // The program's own folder as its working folder, as the shell starts it.
    const std::wstring folder = program.substr(0, program.find_last_of(L'\\'));
    // CREATE_SUSPENDED lets the process join the job before any of its code runs. On failure the
    // returned object may hold a job but no process: started() is false and id() is 0.
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, block.data(), folder.c_str(), &startup, &info))
        return result;
    if (result.job_) AssignProcessToJobObject(result.job_, info.hProcess);
    // A held start keeps the first thread suspended and hands its handle on for SteppedProgram to
    // take. Otherwise the thread is resumed and its handle closed, since nothing else uses it.
    if (held) {
        result.heldThread_ = info.hThread;
    } else {
        ResumeThread(info.hThread);
        CloseHandle(info.hThread);
    }
    result.process_ = info.hProcess;
    result.id_ = info.dwProcessId;
    return result;
}

// Each handle is taken and the source is left empty, so the source's destructor kills and closes
// nothing.
DravinProcess::DravinProcess(DravinProcess&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)), job_(std::exchange(other.job_, nullptr)),
      heldThread_(std::exchange(other.heldThread_, nullptr)), id_(std::exchange(other.id_, 0)) {}

DravinProcess& DravinProcess::operator=(DravinProcess&& other) noexcept {
    if (this != &other) {
        // Destroying in place first kills the program this object held and closes its handles,
        // before taking over other's.
        this->~DravinProcess();
        process_ = std::exchange(other.process_, nullptr);
        job_ = std::exchange(other.job_, nullptr);
        heldThread_ = std::exchange(other.heldThread_, nullptr);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

DravinProcess::~DravinProcess() {
    // kill runs before the handles close. Closing job_ would end the job's processes anyway
    // through KILL_ON_JOB_CLOSE.
    kill();
    if (heldThread_) CloseHandle(heldThread_);
    if (process_) CloseHandle(process_);
    if (job_) CloseHandle(job_);
    process_ = job_ = nullptr;
}

// A zero timeout only samples the state: WAIT_TIMEOUT means the process has not ended. An empty
// object, or a failed wait, counts as not running.
bool DravinProcess::running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

bool DravinProcess::waitForExit(DWORD ms) {
    // A never-started object counts as already exited.
    if (!process_) return true;
    return waitUntil([&] { return !running(); }, ms);
}

DWORD DravinProcess::exitCode() const {
    // STILL_ACTIVE is returned both for an empty object and for a process that is still running.
    DWORD code = STILL_ACTIVE;
    if (process_) GetExitCodeProcess(process_, &code);
    return code;
}

void DravinProcess::kill() {
    // The wizard stand-in runs in the same job; it goes too.
    if (job_) TerminateJobObject(job_, 99);
    // Covers a process that is outside any job. After TerminateJobObject, running() is usually
    // already false.
    if (process_ && running()) TerminateProcess(process_, 99);
    // Waits up to kPatience for the end, so after kill returns exitCode no longer reads
    // STILL_ACTIVE unless that wait timed out.
    if (process_) WaitForSingleObject(process_, kPatience);
}

namespace {

// When the process started, as a FILETIME count; 0 when it cannot be asked.
ULONGLONG startTime(DWORD processId) {
    // Limited query rights are enough for GetProcessTimes and can be had for more processes.
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) return 0;
    FILETIME created{}, exited{}, kernel{}, user{};
    const BOOL known = GetProcessTimes(process, &created, &exited, &kernel, &user);
    CloseHandle(process);
    // Joins the two 32-bit halves into one 100-nanosecond count: high 1 and low 5 give 4294967301.
    return known ? (ULONGLONG{created.dwHighDateTime} << 32) | created.dwLowDateTime : 0;
}

}  // namespace

std::vector<DWORD> childProcesses(DWORD parentId) {
    std::vector<DWORD> children;
    const ULONGLONG parentStart = startTime(parentId);
    // Without the parent's start time, a real child cannot be told apart from a stale one, so the
    // result is empty.
    if (parentStart == 0) return children;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return children;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    // Wine hands out a freed process id again at once, so a process whose
    // parent has long ended (the desktop, a service) can name a newer process
    // as its parent. Only those started after the parent are its children.
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == parentId && entry.th32ProcessID != parentId &&
            startTime(entry.th32ProcessID) >= parentStart)
            children.push_back(entry.th32ProcessID);
    // A child whose start time cannot be read gets 0 and fails the >= test, so it is left out.
    CloseHandle(snapshot);
    return children;
}

bool endProcess(DWORD processId) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
    if (!process) return false;
    TerminateProcess(process, 99);
    // True only when the process ended within kPatience. A process that cannot be opened (already
    // gone, or not allowed) gives false.
    const bool ended = WaitForSingleObject(process, kPatience) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

Scene::Scene(const std::wstring& name, const std::wstring& tempName) {
    wchar_t base[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, base);
    // The test process's id keeps runs of the same test in different processes apart, e.g.
    // <temp>\dravin-e2e\my-test-1234.
    root = joinPath(base, L"dravin-e2e\\" + name + L"-" + std::to_wstring(GetCurrentProcessId()));
    // Clears anything left by an earlier run with the same name and id before building.
    removeTree(root);
    temp = joinPath(root, tempName);
    userDesktop = joinPath(root, L"desktop");
    commonDesktop = joinPath(root, L"all users desktop");
    cookies = joinPath(root, L"cookies");
    record = joinPath(root, L"record");  // made by the stand-in when it runs
    for (const std::wstring* folder : {&temp, &userDesktop, &commonDesktop, &cookies}) makeFolders(*folder);
    // The overrides come after the folders exist. Each one saves the previous value, so that
    // destroying it puts that value back.
    overrides_.push_back(
        std::make_unique<RegistryOverride>(HKEY_CURRENT_USER, kUserShellFoldersKey, L"Desktop", userDesktop));
    overrides_.push_back(
        std::make_unique<RegistryOverride>(HKEY_CURRENT_USER, kUserShellFoldersKey, L"Cookies", cookies));
    overrides_.push_back(std::make_unique<RegistryOverride>(HKEY_LOCAL_MACHINE, kMachineShellFoldersKey,
                                                            L"Common Desktop", commonDesktop));
}

Scene::~Scene() {
    // The registry values go back first, then the folder tree is removed.
    overrides_.clear();
    removeTree(root);
}

std::vector<EnvironmentEntry> Scene::environment(std::vector<EnvironmentEntry> extra) const {
    // Order matters: extra comes after these defaults, and environmentBlock applies changes in
    // order. An extra TMP, TEMP or ISIGNUP_RECORD therefore overrides the scene's.
    std::vector<EnvironmentEntry> entries = {{L"TMP", temp}, {L"TEMP", temp}, {L"ISIGNUP_RECORD", record}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    return entries;
}

DravinProcess Scene::start(std::vector<EnvironmentEntry> extra) const {
    return DravinProcess::start(environment(std::move(extra)));
}

DravinProcess Scene::startHeld(std::vector<EnvironmentEntry> extra) const {
    return DravinProcess::startHeld(environment(std::move(extra)));
}

// main_ takes ownership of the held thread handle, so the DravinProcess no longer closes it. For a
// process not started held, main_ is null, and freeze suspends every thread the snapshot shows,
// including the first.
SteppedProgram::SteppedProgram(DravinProcess& dravin)
    : dravin_(dravin), main_(std::exchange(dravin.heldThread_, nullptr)) {
    // The first thread is still held from its start, which counts as stopped;
    // it is never looked for in a snapshot, where a new process may not show it yet.
    if (main_) held_ = true;
    freeze();
}

SteppedProgram::~SteppedProgram() {
    // Resumes everything before closing main_, so the program is left running.
    thaw();
    if (main_) CloseHandle(main_);
}

void SteppedProgram::freeze() {
    // A thread already held by create is not suspended again. SuspendThread raises a thread's
    // suspend count each time, while thaw resumes main_ only once.
    if (main_ && !held_) SuspendThread(main_);
    held_ = main_ != nullptr;
    // The first thread is skipped by id in the snapshot pass, so it is never suspended twice.
    const DWORD mainId = main_ ? GetThreadId(main_) : 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    // Threads the program started during the last step show up in this new snapshot, so each
    // freeze catches them too.
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != dravin_.id() || entry.th32ThreadID == mainId) continue;
        // A thread that cannot be opened is skipped.
        if (HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
            SuspendThread(thread);
            threads_.push_back(thread);
        }
    }
    CloseHandle(snapshot);
}

// Each handle suspended by freeze is resumed once and then closed, so a freeze and thaw pair
// leaves suspend counts where they were.
void SteppedProgram::thaw() {
    if (held_) ResumeThread(main_);
    held_ = false;
    for (HANDLE thread : threads_) {
        ResumeThread(thread);
        CloseHandle(thread);
    }
    threads_.clear();
}

void SteppedProgram::step(int microseconds) {
    thaw();
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    // Busy-waits on the performance counter, since Sleep counts whole milliseconds. With a
    // frequency of 10,000,000 and 300 µs, the loop ends once 3,000 ticks pass, because 3000 *
    // 1,000,000 = 10,000,000 * 300.
    do QueryPerformanceCounter(&now);
    while ((now.QuadPart - start.QuadPart) * 1000000 < frequency.QuadPart * microseconds);
    freeze();
}

bool SteppedProgram::stepUntil(const std::function<bool()>& done, DWORD ms, int microseconds) {
    const ULONGLONG deadline = GetTickCount64() + ms;
    // done is checked before the first step, so a condition that already holds costs no step.
    while (!done()) {
        // The process's end and the deadline are only checked between steps, each of which is
        // taken with the program stopped.
        if (!dravin_.running() || GetTickCount64() > deadline) return false;
        step(microseconds);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Windows.

namespace {

std::wstring classOf(HWND window) {
    wchar_t name[256] = {};
    // Class names longer than 255 characters are cut to fit the buffer.
    GetClassNameW(window, name, 256);
    return name;
}

std::wstring textOf(HWND window) {
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

// Dispatches everything queued for this thread without waiting, so the test thread's own windows
// keep responding while it polls.
void pumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

namespace {

struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    bool visibleOnly;
    std::vector<HWND> found;
};

// Every filter rejects by returning TRUE, which keeps EnumWindows going. It never stops early, so
// found holds every match in enumeration order.
BOOL CALLBACK collectWindow(HWND window, LPARAM param) {
    auto& s = *reinterpret_cast<WindowSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != s.processId) return TRUE;
    // A null className matches any class.
    if (s.className && classOf(window) != s.className) return TRUE;
    if (s.visibleOnly && !IsWindowVisible(window)) return TRUE;
    s.found.push_back(window);
    return TRUE;
}

}  // namespace

std::vector<HWND> windowsOf(DWORD processId, const wchar_t* className, bool visibleOnly) {
    WindowSearch search{processId, className, visibleOnly, {}};
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND waitForWindow(DWORD processId, const wchar_t* className, DWORD ms) {
    HWND found = nullptr;
    waitUntil(
        [&] {
            const std::vector<HWND> windows = windowsOf(processId, className, true);
            // With several matches the first in EnumWindows order is taken. Null is returned when
            // none appears within ms.
            found = windows.empty() ? nullptr : windows.front();
            return found != nullptr;
        },
        ms);
    return found;
}

WindowState stateOf(HWND window) {
    WindowState state;
    // A null or destroyed window gives the default state, with exists false.
    if (!window || !IsWindow(window)) return state;
    state.exists = true;
    state.visible = IsWindowVisible(window) != FALSE;
    state.enabled = IsWindowEnabled(window) != FALSE;
    state.className = classOf(window);
    state.caption = textOf(window);
    RECT client{};
    GetClientRect(window, &client);
    // GetClientRect's left and top are 0, so the size is right and bottom.
    state.clientSize = {client.right - client.left, client.bottom - client.top};
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    // A 300x200 client area whose origin maps to (100, 50) gives {100, 50, 400, 250}.
    state.clientOnScreen = {origin.x, origin.y, origin.x + state.clientSize.cx, origin.y + state.clientSize.cy};
    state.owner = GetWindow(window, GW_OWNER);
    return state;
}

bool waitUntil(const std::function<bool()>& ready, DWORD ms) {
    const ULONGLONG deadline = GetTickCount64() + ms;
    for (;;) {
        // Pending messages are handled before each check, so the predicate sees their effects.
        // ready is called at least once, even with ms 0.
        pumpMessages();
        if (ready()) return true;
        if (GetTickCount64() >= deadline) return false;
        // Sleeps up to 20 ms between checks, or less when input arrives for this thread.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// Returns false as soon as happened holds, so it can end early; true comes only after the full ms.
bool staysFalse(const std::function<bool()>& happened, DWORD ms) { return !waitUntil(happened, ms); }

// Wine delivers no out-of-context event hooks across processes, so the
// watcher looks for itself: a thread that keeps listing the visible top-level
// windows and notes each one the first time it sees it.
struct ShowWatcher::State {
    // lock guards shown, which the watcher thread appends to while shownBy reads it. stop is
    // atomic because the destructor sets it from another thread.
    std::mutex lock;
    std::vector<Shown> shown;
    std::atomic<bool> stop{false};
    std::thread thread;
};

namespace {

BOOL CALLBACK noteVisible(HWND window, LPARAM param) {
    auto& seen = *reinterpret_cast<std::vector<HWND>*>(param);
    if (IsWindowVisible(window)) seen.push_back(window);
    return TRUE;
}

}  // namespace

ShowWatcher::ShowWatcher() : state_(std::make_unique<State>()) {
    State& state = *state_;
    // The thread refers to the heap State, which outlives it because the destructor joins before
    // state_ is freed.
    state.thread = std::thread([&state] {
        const DWORD self = GetCurrentProcessId();
        std::vector<HWND> known;
        while (!state.stop) {
            std::vector<HWND> visible;
            EnumWindows(noteVisible, reinterpret_cast<LPARAM>(&visible));
            for (HWND window : visible) {
                // known holds windows already noticed that are still visible, so a window is
                // reported once for each span of visibility.
                if (std::find(known.begin(), known.end(), window) != known.end()) continue;
                known.push_back(window);
                DWORD processId = 0;
                GetWindowThreadProcessId(window, &processId);
                // Windows of this test process, and windows whose owner cannot be found, are
                // marked known but never recorded.
                if (processId == self || processId == 0) continue;
                const std::wstring name = classOf(window);
                std::lock_guard<std::mutex> guard(state.lock);
                // shown grows in the order this thread first noticed windows; within one pass that
                // is EnumWindows order.
                state.shown.push_back({processId, window, name});
            }
            // Forget windows that are gone, so that a handle used again is seen again.
            known.erase(std::remove_if(known.begin(), known.end(),
                                       [&](HWND w) {
                                           return std::find(visible.begin(), visible.end(), w) == visible.end();
                                       }),
                        known.end());
            // Sleep(0) only yields the rest of the time slice, so the loop polls as fast as the
            // scheduler allows.
            Sleep(0);
        }
    });
}

ShowWatcher::~ShowWatcher() {
    // The loop ends after its current pass. join waits for that, so the thread never touches State
    // after it is destroyed.
    state_->stop = true;
    state_->thread.join();
}

std::vector<ShowWatcher::Shown> ShowWatcher::shownBy(DWORD processId) const {
    // Copies the matching records under the lock, so the caller gets a stable list while the
    // thread keeps appending.
    std::lock_guard<std::mutex> guard(state_->lock);
    std::vector<Shown> result;
    for (const Shown& s : state_->shown)
        if (s.processId == processId) result.push_back(s);
    return result;
}

std::vector<std::wstring> ShowWatcher::classesShownBy(DWORD processId) const {
    std::vector<std::wstring> classes;
    for (const Shown& s : shownBy(processId)) classes.push_back(s.className);
    return classes;
}

// ---------------------------------------------------------------------------
// Input.

namespace {

void sendMouse(DWORD flags, POINT screen) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    // The smallest absolute value that still maps onto this pixel.
    input.mi.dx = static_cast<LONG>((static_cast<long long>(screen.x) * 65536 + width - 1) / width);
    input.mi.dy = static_cast<LONG>((static_cast<long long>(screen.y) * 65536 + height - 1) / height);
    // MOVE is always set, so every button event also places the cursor on the point first.
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    SendInput(1, &input, sizeof input);
}

}  // namespace

void moveMouse(POINT screen) {
    sendMouse(0, screen);
    // Waits up to 2 seconds for the cursor to be seen on the point. A timeout is not reported, and
    // the caller goes on.
    waitUntil([&] {
        POINT at{};
        GetCursorPos(&at);
        return at.x == screen.x && at.y == screen.y;
    }, 2000);
}

void pressAt(POINT screen) {
    moveMouse(screen);
    sendMouse(MOUSEEVENTF_LEFTDOWN, screen);
}

void releaseAt(POINT screen) {
    moveMouse(screen);
    sendMouse(MOUSEEVENTF_LEFTUP, screen);
}

void clickAt(POINT screen) {
    moveMouse(screen);
    // Down and up go out as two separate SendInput calls at the same point.
    sendMouse(MOUSEEVENTF_LEFTDOWN, screen);
    sendMouse(MOUSEEVENTF_LEFTUP, screen);
}

void doubleClickAt(POINT screen) {
    moveMouse(screen);
    // All four in one go, well within the double-click time.
    INPUT inputs[4]{};
    // These inputs carry no MOVE flag and zero dx and dy, so they act wherever moveMouse left the
    // cursor.
    const DWORD flags[4] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    for (int i = 0; i < 4; ++i) {
        inputs[i].type = INPUT_MOUSE;
        inputs[i].mi.dwFlags = flags[i];
    }
    SendInput(4, inputs, sizeof inputs[0]);
}

POINT toScreen(HWND window, POINT client) {
    // client is taken by value, so the caller's point is untouched.
    ClientToScreen(window, &client);
    return client;
}

void clickClient(HWND window, POINT client) { clickAt(toScreen(window, client)); }

void doubleClickClient(HWND window, POINT client) { doubleClickAt(toScreen(window, client)); }

bool closeBoxPoint(HWND window, POINT& screen) {
    RECT frame{};
    if (!GetWindowRect(window, &frame)) return false;
    POINT clientOrigin = toScreen(window, {0, 0});
    long sumX = 0, sumY = 0, count = 0;
    // Scans the rows above the client area, across at most the rightmost 80 pixels of the frame.
    // It asks the window for the hit-test code at each pixel and averages the pixels that answer
    // HTCLOSE.
    for (int y = frame.top; y < clientOrigin.y; ++y) {
        for (int x = frame.right - 1; x >= std::max(frame.left, frame.right - 80); --x) {
            DWORD_PTR hit = 0;
            // A window that does not answer within 5 seconds, or is hung, fails the whole search.
            if (!SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, 5000, &hit))
                return false;
            if (hit == HTCLOSE) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    if (count == 0) return false;
    // Integer average: pixels at x 470..479 and y 5..14 give (474, 9).
    screen = {sumX / count, sumY / count};
    return true;
}

bool clickCloseBox(HWND window) {
    POINT at{};
    if (!closeBoxPoint(window, at)) return false;
    clickAt(at);
    return true;
}

void pressKey(WORD virtualKey, int times) {
    // Each press is a down and an up in one SendInput call; times of 0 or less send nothing.
    for (int i = 0; i < times; ++i) {
        INPUT inputs[2]{};
        inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
        inputs[0].ki.wVk = inputs[1].ki.wVk = virtualKey;
        inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, inputs, sizeof inputs[0]);
    }
}

bool bringToFront(HWND window, POINT harmlessClient) {
    // First gives the window 2 seconds to come forward by itself. Only then does it click, after
    // which it waits the default kPatience.
    if (waitUntil([&] { return GetForegroundWindow() == window; }, 2000)) return true;
    clickClient(window, harmlessClient);
    return waitUntil([&] { return GetForegroundWindow() == window; });
}

// ---------------------------------------------------------------------------
// The zone list.

HWND zoneList(HWND signup) { return GetDlgItem(signup, kZoneListId); }

std::wstring zoneListText(HWND signup) {
    // GetWindowTextW does not ask another process's combo box for its text.
    wchar_t text[64] = {};
    // 64 counts the NUL, so text longer than 63 characters is cut.
    SendMessageW(zoneList(signup), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
    return text;
}

// A failed query gives CB_ERR, which comes back as -1.
int zoneListCount(HWND signup) { return static_cast<int>(SendMessageW(zoneList(signup), CB_GETCOUNT, 0, 0)); }

std::wstring zoneListItem(HWND signup, int index) {
    HWND list = zoneList(signup);
    const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, index, 0);
    // An index out of range gives an empty string.
    if (length == CB_ERR) return {};
    // One extra element holds the NUL that CB_GETLBTEXT writes; the resize then drops it.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

namespace {

int indexOfZone(HWND signup, const std::wstring& zone) {
    const int count = zoneListCount(signup);
    // Exact, case-sensitive match on the first such item; -1 when no item matches.
    for (int i = 0; i < count; ++i)
        if (zoneListItem(signup, i) == zone) return i;
    return -1;
}

}  // namespace

bool chooseZoneByKeyboard(HWND signup, const std::wstring& zone) {
    const int index = indexOfZone(signup, zone);
    if (index < 0) return false;
    // The banner's left end does nothing when clicked.
    if (!bringToFront(signup, {5, 5})) return false;
    // Home moves to the first item, then each Down moves one item on, so the item at index 3 takes
    // three presses.
    pressKey(VK_HOME);
    pressKey(VK_DOWN, index);
    return waitUntil([&] { return zoneListText(signup) == zone; });
}

bool chooseZoneByMouse(HWND signup, const std::wstring& zone) {
    const int index = indexOfZone(signup, zone);
    if (index < 0) return false;
    HWND list = zoneList(signup);
    RECT box{};
    GetClientRect(list, &box);
    // The arrow sits at the right end of the box.
    clickAt(toScreen(list, {box.right - 6, box.bottom / 2}));
    // The opened list is a top-level window of the program's own.
    DWORD processId = 0;
    GetWindowThreadProcessId(signup, &processId);
    HWND dropped = nullptr;
    if (!waitUntil([&] {
            const std::vector<HWND> lists = windowsOf(processId, L"ComboLBox", true);
            dropped = lists.empty() ? nullptr : lists.front();
            return dropped != nullptr;
        }))
        return false;
    // The click must land on the item's row as shown now. row is the index minus the first visible
    // item: index 5 with top 2 and 16-pixel items gives y = 3 * 16 + 8 = 56.
    const LRESULT top = SendMessageW(dropped, LB_GETTOPINDEX, 0, 0);
    const LRESULT itemHeight = SendMessageW(dropped, LB_GETITEMHEIGHT, 0, 0);
    if (top == LB_ERR || itemHeight <= 0) return false;
    const int row = index - static_cast<int>(top);
    RECT listBox{};
    GetClientRect(dropped, &listBox);
    const int y = row * static_cast<int>(itemHeight) + static_cast<int>(itemHeight) / 2;
    // An item above the visible part, or below the list's client bottom, is not clicked, and the
    // list is left open.
    if (row < 0 || y >= listBox.bottom) return false;
    clickAt(toScreen(dropped, {listBox.right / 2, y}));
    // Success needs the chosen text and also the drop-down closed again.
    return waitUntil([&] { return zoneListText(signup) == zone && !SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0); });
}

bool chooseZoneDirectly(HWND signup, const std::wstring& zone) {
    // A wParam of -1 searches the whole list and selects the first item whose text begins with
    // zone, ignoring case. The full-text comparison after it turns a prefix match on a longer item
    // into false.
    SendMessageW(zoneList(signup), CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(zone.c_str()));
    return zoneListText(signup) == zone;
}

// ---------------------------------------------------------------------------
// Message boxes.

HWND waitForMessageBox(DWORD processId, DWORD ms) { return waitForWindow(processId, kMessageBoxClass, ms); }

namespace {

constexpr int kMessageTextId = 0xFFFF;
constexpr int kMessageIconId = 0x0440;

// Which of the system's message-box icons the control shows: each is drawn on
// the control's own ground and compared pixel by pixel with the screen, at a
// few offsets in case the box places it off its control's corner.
BoxIcon recogniseIcon(HWND iconControl) {
    const Pixels shown = captureClient(iconControl);
    if (shown.width == 0 || shown.height == 0) return BoxIcon::none;
    // The top-left pixel is taken as the control's background colour.
    const std::uint32_t ground = shown.at(0, 0);
    // Each candidate is drawn at the system's large-icon width, used for both sides.
    const int size = GetSystemMetrics(SM_CXICON);
    struct Candidate {
        BoxIcon icon;
        const wchar_t* id;
    } candidates[] = {{BoxIcon::error, IDI_HAND},
                      {BoxIcon::question, IDI_QUESTION},
                      {BoxIcon::exclamation, IDI_EXCLAMATION},
                      {BoxIcon::information, IDI_ASTERISK}};
    BoxIcon best = BoxIcon::unknown;
    double bestScore = 0.0;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    // A negative height makes the DIB's rows run top-down, matching the layout of Pixels.
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP canvas = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, canvas);
    for (const Candidate& c : candidates) {
        HICON icon = LoadIconW(nullptr, c.id);
        // ground is 0x00RRGGBB, and RGB takes red, green, blue, so the bytes are taken out from
        // high to low.
        HBRUSH brush = CreateSolidBrush(RGB((ground >> 16) & 0xFF, (ground >> 8) & 0xFF, ground & 0xFF));
        RECT all = {0, 0, size, size};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
        // Flushes GDI's batch so the DIB bits hold the drawing before they are read.
        GdiFlush();
        const auto* drawn = static_cast<const std::uint32_t*>(bits);
        for (int oy = -4; oy <= 4; ++oy) {
            for (int ox = -4; ox <= 4; ++ox) {
                int inked = 0, matched = 0;
                for (int y = 0; y < size; ++y) {
                    for (int x = 0; x < size; ++x) {
                        // Only pixels that differ from the ground count as ink. Each of the 81
                        // shifts within ±4 is scored as the share of ink pixels the screen shows
                        // at the shifted place: 720 matches of 800 give 0.9.
                        const std::uint32_t want = drawn[y * size + x] & 0xFFFFFF;
                        if (want == ground) continue;
                        ++inked;
                        const int sx = x + ox, sy = y + oy;
                        if (sx >= 0 && sy >= 0 && sx < shown.width && sy < shown.height && shown.at(sx, sy) == want)
                            ++matched;
                    }
                }
                const double score = inked ? static_cast<double>(matched) / inked : 0.0;
                // The strict > keeps the earlier candidate on a tie, in the order error, question,
                // exclamation, information.
                if (score > bestScore) {
                    bestScore = score;
                    best = c.icon;
                }
            }
        }
    }
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // When no candidate reaches 80% at any shift, the icon is unknown.
    return bestScore >= 0.8 ? best : BoxIcon::unknown;
}

}  // namespace

MessageBoxInfo readMessageBox(HWND box) {
    MessageBoxInfo info;
    info.window = box;
    info.owner = GetWindow(box, GW_OWNER);
    info.title = textOf(box);
    info.text = textOf(GetDlgItem(box, kMessageTextId));
    // Only visible Button-class children are listed, in child order. buttons and buttonIds stay
    // index-aligned.
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child) || classOf(child) != L"Button") continue;
        std::wstring text = textOf(child);
        // Removes every '&': "&Yes" becomes "Yes".
        text.erase(std::remove(text.begin(), text.end(), L'&'), text.end());
        info.buttons.push_back(text);
        info.buttonIds.push_back(GetDlgCtrlID(child));
    }
    HWND icon = GetDlgItem(box, kMessageIconId);
    // none means there is no visible icon control. unknown means one was there but was not
    // recognised within kPatience.
    info.icon = BoxIcon::none;
    if (icon && IsWindowVisible(icon)) {
        // A box just opened may not have drawn its icon yet: look again for a while.
        const ULONGLONG until = GetTickCount64() + kPatience;
        do {
            info.icon = recogniseIcon(icon);
            if (info.icon != BoxIcon::unknown) break;
            // Retries every 50 ms until the deadline.
            Sleep(50);
        } while (GetTickCount64() < until);
    }
    return info;
}

bool pressOk(HWND box) {
    HWND ok = GetDlgItem(box, IDOK);
    // Fails without clicking when the box has no visible IDOK button.
    if (!ok || !IsWindowVisible(ok)) return false;
    RECT r{};
    GetClientRect(ok, &r);
    clickAt(toScreen(ok, centreOf(r)));
    // True once the box is destroyed or hidden within kPatience.
    return waitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); });
}

// ---------------------------------------------------------------------------
// Common roads.

HWND openSignup(const DravinProcess& dravin) {
    HWND explain = waitForWindow(dravin.id(), kExplainClass);
    // Null when the explanation window does not appear within kPatience.
    if (!explain) return nullptr;
    clickClient(explain, centreOf(kExplainProceed));
    return waitForWindow(dravin.id(), kSignupClass);
}

// ---------------------------------------------------------------------------
// Pixels.

Pixels captureClient(HWND window) {
    Pixels pixels;
    RECT client{};
    if (!GetClientRect(window, &client)) return pixels;
    // The client rectangle starts at 0, so right and bottom are the width and height.
    pixels.width = client.right;
    pixels.height = client.bottom;
    // An empty client area returns a fully default Pixels, with width and height 0.
    if (pixels.width <= 0 || pixels.height <= 0) return {};
    const POINT origin = toScreen(window, {0, 0});
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width;
    info.bmiHeader.biHeight = -pixels.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP canvas = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, canvas);
    // Copies from the screen, so any window covering the client area shows up in the result.
    BitBlt(dc, 0, 0, pixels.width, pixels.height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    pixels.bgr.resize(static_cast<std::size_t>(pixels.width) * pixels.height);
    // Keeps only the low 24 bits, 0x00RRGGBB, so pixels compare equal whatever the top byte held.
    for (std::size_t i = 0; i < pixels.bgr.size(); ++i) pixels.bgr[i] = p[i] & 0xFFFFFF;
    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

}  // namespace e2e
