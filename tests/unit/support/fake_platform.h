/*
 * Harness builds the log, the failures and the file set first, and the fakes and the Program on
 * them after. It points the window layer's events back at the program, so loading a form runs the
 * program's load handler inside the load. Tests drive the program through Harness and set public
 * fields beforehand: listText, otherInstance, existing, runResult, targetFolder, userName and
 * failures. Each tool the component creates is numbered from 1 in creation order, and that number
 * prefixes its log entries.
 */
#pragma once
// A platform for the portable program: a window layer, component, registry and
// profile files that record every call in one shared log, can be told to fail,
// and end the program by throwing ProgramEnded back to the test.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/program.h"
#include "base/codepage.h"

namespace dravin::fakes {

// Thrown only by endProgram; Harness::ends catches it.
struct ProgramEnded {};

using Log = std::vector<std::wstring>;

inline std::wstring formName(Form form) {
    switch (form) {
    case Form::frmSplash: return L"frmSplash";
    case Form::frmExplainnl: return L"frmExplainnl";
    case Form::frmDravinnl: return L"frmDravinnl";
    }
    // Reached only for a value outside the three named forms.
    return L"?";
}

// Failures are keyed by the logged text of the call, e.g. L"show frmSplash".
using Failures = std::map<std::wstring, Status>;

// Logs before looking up, so a failed call still appears in the log. A failure keeps applying each
// time that same text is logged again.
inline Status outcome(Log& log, const Failures& failures, std::wstring call) {
    log.push_back(call);
    auto it = failures.find(call);
    return it == failures.end() ? Status::success() : it->second;
}

class FakeWindowLayer final : public WindowLayer {
public:
    FakeWindowLayer(Log& log, Failures& failures) : log_(log), failures_(failures) {}

    FormEvents* events = nullptr;
    std::set<Form> loaded;
    std::set<Form> visible;
    std::wstring listText;
    bool otherInstance = false;
    struct Box {
        std::wstring text, title;
        unsigned flags;
    };
    std::vector<Box> boxes;
    // Runs once while the next box stands, as a real box's modal loop
    // dispatches what is queued for the program's windows.
    std::function<void()> whileBoxShows;

    Status load(Form form) override {
        // A form that is already loaded logs nothing here.
        if (loaded.count(form)) return Status::success();
        Status s = outcome(log_, failures_, L"load " + formName(form));
        if (!s.ok()) return s;
        loaded.insert(form);
        // Runs the program's load handler inside the load, after the form counts as loaded.
        if (events) events->formLoad(form);
        return s;
    }
    Status show(Form form) override {
        // Showing a form that is not loaded logs its "load" before the "show".
        if (Status s = load(form); !s.ok()) return s;
        Status s = outcome(log_, failures_, L"show " + formName(form));
        if (s.ok()) visible.insert(form);
        return s;
    }
    Status repaint(Form form) override { return outcome(log_, failures_, L"repaint " + formName(form)); }
    Status hide(Form form) override {
        Status s = outcome(log_, failures_, L"hide " + formName(form));
        if (s.ok()) visible.erase(form);
        return s;
    }
    Status unload(Form form) override {
        Status s = outcome(log_, failures_, L"unload " + formName(form));
        // An unload removes the form from both sets.
        if (s.ok()) loaded.erase(form), visible.erase(form);
        return s;
    }
    bool isLoaded(Form form) const override { return loaded.count(form) != 0; }
    bool anyLoaded() const override { return !loaded.empty(); }
    Status areaText(std::wstring& text) override {
        Status s = outcome(log_, failures_, L"areaText");
        if (s.ok()) text = listText;
        return s;
    }
    Status messageBox(std::wstring_view text, std::wstring_view title, unsigned flags) override {
        // The box is recorded before its outcome, so even a failing box is counted.
        boxes.push_back({std::wstring(text), std::wstring(title), flags});
        Status s = outcome(log_, failures_, L"messageBox " + std::wstring(title));
        // std::exchange clears the hook before it runs, so it runs at most once, even if the
        // queued event opens another box.
        if (const std::function<void()> queued = std::exchange(whileBoxShows, nullptr)) queued();
        return s;
    }
    Status anotherInstanceRunning(bool& running) override {
        Status s = outcome(log_, failures_, L"anotherInstanceRunning");
        // running is set whatever the status is.
        running = otherInstance;
        return s;
    }
    [[noreturn]] void endProgram() override {
        // The end is logged before the throw, so it is the last entry of the log.
        log_.push_back(L"end");
        throw ProgramEnded{};
    }

private:
    Log& log_;
    Failures& failures_;
};

// Files known to exist, by path; Exists and Delete act on this set.
class FakeFileTool final : public FileTool {
public:
    FakeFileTool(Log& log, Failures& failures, std::set<std::wstring>& files, int id)
        : log_(log), failures_(failures), files_(files), id_(std::to_wstring(id)) {}

    std::int32_t runResult = 0;

    Status Path(const std::wstring& path) override {
        // The path is kept even when this call fails. Exists and Delete act on the last path
        // given.
        path_ = path;
        return outcome(log_, failures_, L"tool" + id_ + L".Path " + path);
    }
    Status Exists(bool& exists) override {
        // exists is set from the shared set before the failure check.
        exists = files_.count(path_) != 0;
        return outcome(log_, failures_, L"tool" + id_ + L".Exists");
    }
    Status Delete() override {
        Status s = outcome(log_, failures_, L"tool" + id_ + L".Delete");
        // The file leaves the set only when the delete succeeds.
        if (s.ok()) files_.erase(path_);
        return s;
    }
    Status Run(const std::wstring& arguments, const std::wstring& directory, std::int32_t showCommand,
               const std::wstring& verb, std::int32_t flags, std::int32_t& result) override {
        // result holds runResult even when Run fails.
        result = runResult;
        return outcome(log_, failures_,
                       L"tool" + id_ + L".Run " + arguments + L"|" + directory + L"|" + std::to_wstring(showCommand) +
                           L"|" + verb + L"|" + std::to_wstring(flags));
    }
    Status WaitForExit() override { return outcome(log_, failures_, L"tool" + id_ + L".WaitForExit"); }

private:
    Log& log_;
    Failures& failures_;
    std::set<std::wstring>& files_;
    std::wstring path_;
    std::wstring id_;
};

class FakeSystemInfo final : public SystemInfo {
public:
    FakeSystemInfo(Log& log, Failures& failures, std::wstring folder, std::wstring user)
        : log_(log), failures_(failures), folder_(std::move(folder)), user_(std::move(user)) {}
    Status TargetFolder(std::wstring& folder) override {
        // The folder and user name are copied when the instance is created. Later changes to
        // component.targetFolder or userName do not reach an existing instance.
        folder = folder_;
        return outcome(log_, failures_, L"TargetFolder");
    }
    Status UserName(std::wstring& name) override {
        name = user_;
        return outcome(log_, failures_, L"UserName");
    }

private:
    Log& log_;
    Failures& failures_;
    std::wstring folder_, user_;
};

class FakeComponent final : public Component {
public:
    FakeComponent(Log& log, Failures& failures, std::set<std::wstring>& files) : log_(log), failures_(failures), files_(files) {}

    std::wstring targetFolder = L"C:\\Temp";
    std::wstring userName = L"anna";
    std::int32_t runResult = 0;

    Status createSystemInfo(std::unique_ptr<SystemInfo>& instance) override {
        Status s = outcome(log_, failures_, L"new SystemInfo");
        if (s.ok()) instance = std::make_unique<FakeSystemInfo>(log_, failures_, targetFolder, userName);
        return s;
    }
    Status createFileTool(std::unique_ptr<FileTool>& instance) override {
        // The count rises before the outcome, so a failed creation still uses up a number.
        ++tools_;
        Status s = outcome(log_, failures_, L"new tool" + std::to_wstring(tools_));
        if (s.ok()) {
            auto tool = std::make_unique<FakeFileTool>(log_, failures_, files_, tools_);
            // Each tool copies runResult when it is created.
            tool->runResult = runResult;
            instance = std::move(tool);
        }
        return s;
    }

private:
    Log& log_;
    Failures& failures_;
    std::set<std::wstring>& files_;
    int tools_ = 0;
};

// Registry values by (root, key path, value name): a type and its stored bytes.
class FakeRegistry final : public RegistryFunctions {
public:
    struct Stored {
        std::uint32_t type;
        std::string bytes;
    };
    // Keyed by root, key path and value name, the last two as code-page text.
    std::map<std::tuple<std::uint32_t, std::string, std::string>, Stored> values;

    void setText(std::uint32_t root, std::wstring_view key, std::wstring_view name, std::wstring_view text) {
        std::string bytes = toCodePage(text);
        bytes.push_back('\0');  // stored as the system stores it, with its NUL
        // Stored with type 1.
        values[{root, toCodePage(key), toCodePage(name)}] = {1, bytes};
    }
    void setRaw(std::uint32_t root, std::wstring_view key, std::wstring_view name, std::uint32_t type, std::string bytes) {
        values[{root, toCodePage(key), toCodePage(name)}] = {type, std::move(bytes)};
    }

    std::int32_t RegOpenKeyExA(std::uint32_t root, const char* subKey, std::uint32_t, std::uint32_t,
                               std::uint32_t* result) override {
        // A key opens only if some value is stored under that root and path. Each open adds a new
        // 1-based handle, and no handle is reused.
        for (const auto& [where, stored] : values) {
            if (std::get<0>(where) == root && std::get<1>(where) == subKey) {
                open_.push_back({root, subKey});
                *result = static_cast<std::uint32_t>(open_.size());
                return 0;
            }
        }
        // 2 when no value lives under that root and path.
        return 2;
    }
    std::int32_t RegQueryValueExA(std::uint32_t hKey, const char* valueName, std::uint32_t*, std::uint32_t* type,
                                  unsigned char* data, std::uint32_t* size) override {
        // 6 for handle 0 or one never returned by RegOpenKeyExA.
        if (hKey == 0 || hKey > open_.size()) return 6;
        const auto& [root, key] = open_[hKey - 1];
        auto it = values.find({root, key, valueName});
        // 2 for a missing value; *type is set only once the value is found.
        if (it == values.end()) return 2;
        *type = it->second.type;
        const auto needed = static_cast<std::uint32_t>(it->second.bytes.size());
        // With null data only the needed size is reported. When the buffer is too small it returns
        // 234 and leaves *size unchanged.
        if (data) {
            if (*size < needed) return 234;
            std::copy(it->second.bytes.begin(), it->second.bytes.end(), data);
        }
        *size = needed;
        return 0;
    }
    // Closing does nothing, so handles stay valid.
    std::int32_t RegCloseKey(std::uint32_t) override { return 0; }

private:
    std::vector<std::pair<std::uint32_t, std::string>> open_;
};

// Profile files in memory: path to content.
class FakeProfileFiles final : public ProfileFiles {
public:
    FakeProfileFiles(Log& log, Failures& failures) : log_(log), failures_(failures) {}

    std::map<std::wstring, std::string> files;

    Status checkReplaceable(const std::wstring& path) override { return outcome(log_, failures_, L"checkReplaceable " + path); }
    Status create(const std::wstring& path, Handle& file) override {
        Status s = outcome(log_, failures_, L"create " + path);
        if (!s.ok()) return s;
        // Creating at an existing path empties its content. The handle is a 1-based index into
        // open_.
        files[path].clear();
        open_.push_back(path);
        file = open_.size();
        return s;
    }
    Status write(Handle file, std::string_view bytes) override {
        Status s = outcome(log_, failures_, L"write");
        // A failing write may still have put part of the text on disk.
        const std::string_view written = s.ok() ? bytes : bytes.substr(0, bytes.size() / 2);
        // open_.at throws for a handle that create never returned.
        files[open_.at(file - 1)] += written;
        return s;
    }
    // Only logs; content is already in files.
    Status close(Handle) override { return outcome(log_, failures_, L"close"); }
    Status replace(const std::wstring& from, const std::wstring& to) override {
        Status s = outcome(log_, failures_, L"replace " + from + L" " + to);
        if (s.ok()) {
            // Copies the content and drops the source. A missing source gives an empty
            // destination.
            files[to] = files[from];
            files.erase(from);
        }
        return s;
    }
    void remove(const std::wstring& path) override {
        // Never fails; only logs and erases.
        log_.push_back(L"remove " + path);
        files.erase(path);
    }

private:
    Log& log_;
    Failures& failures_;
    std::vector<std::wstring> open_;
};

// The whole fake platform with a program on it.
struct Harness {
    // The members are declared in the order the fakes need them: the shared log, failures and file
    // set come first, and program comes last, so Platform binds to fakes already built.
    Log log;
    Failures failures;
    std::set<std::wstring> existing;  // files the component's tools see
    FakeWindowLayer ui{log, failures};
    FakeComponent component{log, failures, existing};
    FakeRegistry registry;
    FakeProfileFiles files{log, failures};
    Program program{Platform{ui, component, registry, files}};

    // Set after program is built, because the window layer holds a pointer back to it.
    Harness() { ui.events = &program; }

    // Runs `step` and reports whether it ended the program.
    template <typename F>
    bool ends(F&& step) {
        // Only ProgramEnded counts as ending; any other exception reaches the test.
        try {
            step();
        } catch (const ProgramEnded&) {
            return true;
        }
        return false;
    }

    // Start-up to the explanation window.
    void startUp() { program.start(); }
    // Assumes both start-up and the explanation's proceed succeed.
    void toSignup() {
        startUp();
        program.click(Form::frmExplainnl, Control::imgProceed);
    }
};

}  // namespace dravin::fakes
