// Start-up benchmark: how long Dravin.exe takes from process start to its
// explanation window, and how long its splash stands, against a minimal
// program that shows one window of the same size. Also what the program holds
// at each of its windows.
//
//   startup_bench.exe DRAVIN_EXE MINIMAL_EXE [RUNS]
//
// Runs alternate between the two programs so that a slow phase of the machine
// hits both alike. A window counts as visible once it carries WS_VISIBLE; the
// windows are found by class, among the top-level windows of the started
// process, by polling with the performance counter as the clock.

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kSplashClass[] = L"frmSplash";
constexpr wchar_t kExplainClass[] = L"frmExplainnl";
constexpr wchar_t kSignUpClass[] = L"frmDravinnl";
constexpr wchar_t kMinimalClass[] = L"DravinBenchMinimal";
constexpr double kTimeoutMs = 20000;

// The explanation window's proceed button, in client pixels.
constexpr POINT kProceedCentre = {126 + 40, 328 + 13};

double nowMs() {
    static const double ticksPerMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / ticksPerMs;
}

HWND visibleWindow(DWORD pid, const wchar_t* className) {
    HWND hwnd = nullptr;
    while ((hwnd = FindWindowExW(nullptr, hwnd, className, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        if (owner == pid && IsWindowVisible(hwnd)) return hwnd;
    }
    return nullptr;
}

class Child {
public:
    explicit Child(const std::wstring& exe) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        std::wstring commandLine = L"\"" + exe + L"\"";
        started_ = nowMs();
        ok_ = CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                             &pi_) != 0;
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The program lets only one copy run: the next run may start only once
    // this one is gone for good.
    ~Child() {
        if (!ok_) return;
        TerminateProcess(pi_.hProcess, 0);
        WaitForSingleObject(pi_.hProcess, INFINITE);
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
        Sleep(50);  // let the display catch up with the vanished windows
    }

    bool ok() const { return ok_; }
    double started() const { return started_; }
    HANDLE process() const { return pi_.hProcess; }
    DWORD pid() const { return pi_.dwProcessId; }
    bool exited() const { return WaitForSingleObject(pi_.hProcess, 0) == WAIT_OBJECT_0; }

    // Polls until the class's window is visible; the time it was first seen.
    std::optional<double> waitFor(const wchar_t* className, HWND* found = nullptr) const {
        while (nowMs() - started_ < kTimeoutMs) {
            if (HWND hwnd = visibleWindow(pid(), className)) {
                const double seen = nowMs();
                if (found) *found = hwnd;
                return seen;
            }
            if (exited()) return std::nullopt;
            SwitchToThread();
        }
        return std::nullopt;
    }

private:
    PROCESS_INFORMATION pi_{};
    double started_ = 0;
    bool ok_ = false;
};

struct DravinRun {
    double toExplain = NAN;
    double toSplash = NAN;  // NAN when the splash came and went between two polls
};

std::optional<DravinRun> runDravin(const std::wstring& exe) {
    Child child(exe);
    if (!child.ok()) return std::nullopt;
    DravinRun run;
    while (nowMs() - child.started() < kTimeoutMs) {
        if (std::isnan(run.toSplash) && visibleWindow(child.pid(), kSplashClass))
            run.toSplash = nowMs() - child.started();
        if (visibleWindow(child.pid(), kExplainClass)) {
            run.toExplain = nowMs() - child.started();
            return run;
        }
        if (child.exited()) return std::nullopt;
        SwitchToThread();
    }
    return std::nullopt;
}

std::optional<double> runMinimal(const std::wstring& exe) {
    Child child(exe);
    if (!child.ok()) return std::nullopt;
    const auto seen = child.waitFor(kMinimalClass);
    if (!seen) return std::nullopt;
    return *seen - child.started();
}

struct Holdings {
    std::wstring where;
    DWORD gdi = 0, user = 0;
    bool countsKnown = false;
    SIZE_T peakWorkingSet = 0;
    std::wstring note;
};

Holdings holdings(const wchar_t* where, HANDLE process) {
    Holdings h;
    h.where = where;
    SetLastError(0);
    h.gdi = GetGuiResources(process, GR_GDIOBJECTS);
    const DWORD gdiError = GetLastError();
    h.user = GetGuiResources(process, GR_USEROBJECTS);
    h.countsKnown = !((h.gdi == 0 || h.user == 0) && gdiError != 0);
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    if (GetProcessMemoryInfo(process, &pmc, sizeof pmc)) h.peakWorkingSet = pmc.PeakWorkingSetSize;
    return h;
}

// Waits until the program has dealt with everything queued so far, painting
// included, so that the figures show the window as it stands.
void settle(HWND hwnd) {
    DWORD_PTR ignored;
    SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &ignored);
    Sleep(300);
    SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &ignored);
}

std::vector<Holdings> dravinHoldings(const std::wstring& exe) {
    std::vector<Holdings> rows;
    Child child(exe);
    if (!child.ok()) return rows;

    HWND splash = nullptr;
    if (child.waitFor(kSplashClass, &splash)) {
        Holdings h = holdings(L"splash", child.process());
        if (!IsWindowVisible(splash)) h.note = L"(splash gone while reading)";
        rows.push_back(h);
    }

    HWND explain = nullptr;
    if (!child.waitFor(kExplainClass, &explain)) return rows;
    settle(explain);
    rows.push_back(holdings(L"explanation", child.process()));

    // The click the person would give the proceed button.
    const LPARAM at = MAKELPARAM(kProceedCentre.x, kProceedCentre.y);
    PostMessageW(explain, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(explain, WM_LBUTTONUP, 0, at);
    HWND signUp = nullptr;
    if (!child.waitFor(kSignUpClass, &signUp)) return rows;
    settle(signUp);
    rows.push_back(holdings(L"sign-up", child.process()));
    return rows;
}

std::optional<Holdings> minimalHoldings(const std::wstring& exe) {
    Child child(exe);
    if (!child.ok()) return std::nullopt;
    HWND hwnd = nullptr;
    if (!child.waitFor(kMinimalClass, &hwnd)) return std::nullopt;
    settle(hwnd);
    return holdings(L"minimal window", child.process());
}

struct Summary {
    double median = NAN, low = NAN, high = NAN;
    std::size_t count = 0;
};

Summary summarise(std::vector<double> values) {
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }), values.end());
    Summary s;
    s.count = values.size();
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    s.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.low = values.front();
    s.high = values.back();
    return s;
}

long long fileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void printTimeRow(const char* what, const Summary& s) {
    if (s.count == 0) {
        std::printf("  %-34s %9s %9s %9s %5s\n", what, "-", "-", "-", "0");
        return;
    }
    std::printf("  %-34s %9.1f %9.1f %9.1f %5zu\n", what, s.median, s.low, s.high, s.count);
}

std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench DRAVIN_EXE MINIMAL_EXE [RUNS]\n");
        return 2;
    }
    const std::wstring dravin = argv[1];
    const std::wstring minimal = argv[2];
    const int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 15;

    // One run of each first, not counted: it brings the files and Wine's
    // libraries into memory for both alike.
    if (!runDravin(dravin) || !runMinimal(minimal)) {
        std::fprintf(stderr, "startup_bench: a program did not show its window; giving up\n");
        return 1;
    }

    std::vector<double> explain, splashStands, toSplash, minimalShown;
    int failed = 0, splashMissed = 0;
    for (int i = 0; i < runs; ++i) {
        if (const auto run = runDravin(dravin)) {
            explain.push_back(run->toExplain);
            toSplash.push_back(run->toSplash);
            splashStands.push_back(run->toExplain - run->toSplash);
            if (std::isnan(run->toSplash)) ++splashMissed;
        } else {
            ++failed;
        }
        if (const auto t = runMinimal(minimal)) minimalShown.push_back(*t); else ++failed;
    }

    const std::vector<Holdings> rows = dravinHoldings(dravin);
    const std::optional<Holdings> minimalRow = minimalHoldings(minimal);

    std::printf("Start-up under Wine: %d runs each, alternating, after one uncounted run each\n\n", runs);
    std::printf("  %-34s %12s\n", "executable", "size (bytes)");
    std::printf("  %-34s %12lld\n", "Dravin.exe", fileSize(dravin));
    std::printf("  %-34s %12lld\n\n", "minimal program", fileSize(minimal));

    const Summary d = summarise(explain), m = summarise(minimalShown);
    std::printf("  %-34s %9s %9s %9s %5s\n", "time in ms", "median", "min", "max", "runs");
    printTimeRow("Dravin: start to explanation", d);
    printTimeRow("minimal: start to its window", m);
    printTimeRow("Dravin: start to splash", summarise(toSplash));
    printTimeRow("Dravin: splash standing", summarise(splashStands));
    if (d.count && m.count) std::printf("  %-34s %9.2f\n", "ratio of medians (Dravin/minimal)", d.median / m.median);
    if (splashMissed) std::printf("  splash not seen between two polls in %d runs\n", splashMissed);
    if (failed) std::printf("  %d runs showed no window within %.0f s\n", failed, kTimeoutMs / 1000);

    std::printf("\n  %-34s %6s %6s %18s\n", "at window", "GDI", "USER", "peak working set");
    auto printRow = [](const Holdings& h) {
        char gdi[16] = "n/a", user[16] = "n/a";
        if (h.countsKnown) {
            std::snprintf(gdi, sizeof gdi, "%lu", static_cast<unsigned long>(h.gdi));
            std::snprintf(user, sizeof user, "%lu", static_cast<unsigned long>(h.user));
        }
        std::printf("  %-34s %6s %6s %14lu KiB %s\n", narrow(h.where).c_str(), gdi, user,
                    static_cast<unsigned long>(h.peakWorkingSet / 1024),
                    narrow(h.note).c_str());
    };
    for (const Holdings& h : rows) printRow(h);
    if (rows.size() < 3) std::printf("  (Dravin did not reach every window)\n");
    if (minimalRow) printRow(*minimalRow);
    bool countsKnown = minimalRow && minimalRow->countsKnown;
    for (const Holdings& h : rows) countsKnown = countsKnown || h.countsKnown;
    if (!countsKnown) std::printf("  n/a: GetGuiResources gives no counts on this system\n");
    return 0;
}
