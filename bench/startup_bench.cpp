// Start-up benchmark: how long Dravin.exe takes from process start to its
// explanation window, and how long its splash stands, against a minimal
// program that shows one window of the same size; the size of each Dravin.exe
// and of its code part; what the program holds at each of its windows.
//
//   startup_bench.exe RUNS MINIMAL_EXE LABEL DRAVIN_EXE [LABEL DRAVIN_EXE ...]
//
// Several builds of Dravin.exe (say, before and after a change) are measured
// in one run. Runs go round all programs in turn so that a slow phase of the
// machine hits each alike. A window counts as visible once it carries
// WS_VISIBLE; the windows are found by class, among the top-level windows of
// the started process, by polling with the performance counter as the clock.

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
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

// The bytes of the file that hold the resources: the raw size of the section
// the resource directory lies in. -1 when the file cannot be read as a PE.
long long resourceBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    std::vector<unsigned char> head(4096);
    DWORD read = 0;
    const bool ok = ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &read, nullptr) != 0;
    CloseHandle(file);
    if (!ok || read < sizeof(IMAGE_DOS_HEADER)) return -1;
    head.resize(read);

    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, head.data(), sizeof dos);
    const auto ntAt = static_cast<std::size_t>(dos.e_lfanew);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || ntAt + sizeof(IMAGE_NT_HEADERS32) > head.size()) return -1;
    IMAGE_NT_HEADERS32 nt;
    std::memcpy(&nt, head.data() + ntAt, sizeof nt);
    if (nt.Signature != IMAGE_NT_SIGNATURE) return -1;
    const DWORD resources = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE].VirtualAddress;
    if (resources == 0) return 0;

    const std::size_t sectionsAt = ntAt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + nt.FileHeader.SizeOfOptionalHeader;
    for (std::size_t i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
        const std::size_t at = sectionsAt + i * sizeof(IMAGE_SECTION_HEADER);
        if (at + sizeof(IMAGE_SECTION_HEADER) > head.size()) return -1;
        IMAGE_SECTION_HEADER section;
        std::memcpy(&section, head.data() + at, sizeof section);
        const DWORD extent = std::max<DWORD>(section.Misc.VirtualSize, section.SizeOfRawData);
        if (resources >= section.VirtualAddress && resources < section.VirtualAddress + extent)
            return section.SizeOfRawData;
    }
    return -1;
}

void printTimeRow(const char* what, const Summary& s) {
    if (s.count == 0) {
        std::printf("  %-40s %9s %9s %9s %5s\n", what, "-", "-", "-", "0");
        return;
    }
    std::printf("  %-40s %9.1f %9.1f %9.1f %5zu\n", what, s.median, s.low, s.high, s.count);
}

std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

struct Candidate {
    std::string label;
    std::wstring exe;
    std::vector<double> explain, toSplash, splashStands;
    std::vector<double> roundRatios;  // against the minimal program's run of the same round
    int failed = 0, splashMissed = 0;
};

void printHoldingsRow(const std::string& label, const Holdings& h) {
    char gdi[16] = "n/a", user[16] = "n/a";
    if (h.countsKnown) {
        std::snprintf(gdi, sizeof gdi, "%lu", static_cast<unsigned long>(h.gdi));
        std::snprintf(user, sizeof user, "%lu", static_cast<unsigned long>(h.user));
    }
    const std::string where = label.empty() ? narrow(h.where) : label + ": " + narrow(h.where);
    std::printf("  %-40s %6s %6s %14lu KiB%s%s\n", where.c_str(), gdi, user,
                static_cast<unsigned long>(h.peakWorkingSet / 1024), h.note.empty() ? "" : " ",
                narrow(h.note).c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 5 || (argc - 3) % 2 != 0) {
        std::fprintf(stderr, "usage: startup_bench RUNS MINIMAL_EXE LABEL DRAVIN_EXE [LABEL DRAVIN_EXE ...]\n");
        return 2;
    }
    const int runs = std::max(1, _wtoi(argv[1]));
    const std::wstring minimal = argv[2];
    std::vector<Candidate> candidates;
    for (int i = 3; i + 1 < argc; i += 2) candidates.push_back({narrow(argv[i]), argv[i + 1], {}, {}, {}, {}, 0, 0});

    // One run of each first, not counted: it brings the files and Wine's
    // libraries into memory for all alike.
    for (const Candidate& c : candidates)
        if (!runDravin(c.exe)) {
            std::fprintf(stderr, "startup_bench: %s did not show its windows; giving up\n", c.label.c_str());
            return 1;
        }
    if (!runMinimal(minimal)) {
        std::fprintf(stderr, "startup_bench: the minimal program did not show its window; giving up\n");
        return 1;
    }

    std::vector<double> minimalShown;
    int minimalFailed = 0;
    for (int i = 0; i < runs; ++i) {
        std::vector<double> round(candidates.size(), NAN);
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            Candidate& c = candidates[k];
            if (const auto run = runDravin(c.exe)) {
                round[k] = run->toExplain;
                c.explain.push_back(run->toExplain);
                c.toSplash.push_back(run->toSplash);
                c.splashStands.push_back(run->toExplain - run->toSplash);
                if (std::isnan(run->toSplash)) ++c.splashMissed;
            } else {
                ++c.failed;
            }
        }
        const auto t = runMinimal(minimal);
        if (!t) {
            ++minimalFailed;
            continue;
        }
        minimalShown.push_back(*t);
        for (std::size_t k = 0; k < candidates.size(); ++k)
            if (!std::isnan(round[k])) candidates[k].roundRatios.push_back(round[k] / *t);
    }

    std::printf("Start-up under Wine: %d runs of each program in turn, after one uncounted run of each\n\n", runs);

    // The summary: one column for each Dravin.exe.
    const Summary m = summarise(minimalShown);
    std::printf("  %-38s", "");
    for (const Candidate& c : candidates) std::printf(" %16s", c.label.c_str());
    std::printf("\n");
    auto bytesRow = [&](const char* what, auto value) {
        std::printf("  %-38s", what);
        for (const Candidate& c : candidates) {
            const long long v = value(c);
            if (v < 0) std::printf(" %16s", "?"); else std::printf(" %16lld", v);
        }
        std::printf("\n");
    };
    bytesRow("Dravin.exe (bytes)", [](const Candidate& c) { return fileSize(c.exe); });
    bytesRow("resources (bytes)", [](const Candidate& c) { return resourceBytes(c.exe); });
    bytesRow("code part: size less resources (bytes)", [](const Candidate& c) {
        const long long size = fileSize(c.exe), resources = resourceBytes(c.exe);
        return size < 0 || resources < 0 ? -1 : size - resources;
    });
    std::printf("  %-38s", "start to explanation, median (ms)");
    for (const Candidate& c : candidates) std::printf(" %16.1f", summarise(c.explain).median);
    std::printf("\n  %-38s", "ratio of medians to the minimal program");
    for (const Candidate& c : candidates) std::printf(" %16.2f", summarise(c.explain).median / m.median);
    // Each round's programs ran back to back, so a slow phase of the machine
    // touches both sides of its ratio alike.
    std::printf("\n  %-38s", "median of the rounds' ratios");
    for (const Candidate& c : candidates) std::printf(" %16.2f", summarise(c.roundRatios).median);
    std::printf("\n  %-38s %16lld\n\n", "minimal program (bytes)", fileSize(minimal));

    std::printf("  %-40s %9s %9s %9s %5s\n", "time in ms", "median", "min", "max", "runs");
    for (const Candidate& c : candidates) {
        printTimeRow((c.label + ": start to explanation").c_str(), summarise(c.explain));
        printTimeRow((c.label + ": start to splash").c_str(), summarise(c.toSplash));
        printTimeRow((c.label + ": splash standing").c_str(), summarise(c.splashStands));
    }
    printTimeRow("minimal: start to its window", m);
    for (const Candidate& c : candidates) {
        if (c.splashMissed)
            std::printf("  %s: splash not seen between two polls in %d runs\n", c.label.c_str(), c.splashMissed);
        if (c.failed) std::printf("  %s: %d runs showed no window within %.0f s\n", c.label.c_str(), c.failed, kTimeoutMs / 1000);
    }
    if (minimalFailed) std::printf("  minimal: %d runs showed no window within %.0f s\n", minimalFailed, kTimeoutMs / 1000);

    std::printf("\n  %-40s %6s %6s %18s\n", "at window", "GDI", "USER", "peak working set");
    bool countsKnown = false;
    for (const Candidate& c : candidates) {
        const std::vector<Holdings> rows = dravinHoldings(c.exe);
        for (const Holdings& h : rows) {
            printHoldingsRow(c.label, h);
            countsKnown = countsKnown || h.countsKnown;
        }
        if (rows.size() < 3) std::printf("  (%s did not reach every window)\n", c.label.c_str());
    }
    if (const std::optional<Holdings> row = minimalHoldings(minimal)) {
        printHoldingsRow("", *row);
        countsKnown = countsKnown || row->countsKnown;
    }
    if (!countsKnown) std::printf("  n/a: GetGuiResources gives no counts on this system\n");
    return 0;
}
