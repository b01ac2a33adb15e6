#pragma once
// The sign-up program: its start-up, its three windows' handlers and the
// sign-up procedures, written against the platform's interfaces.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/profile.h"
#include "app/window_layer.h"
#include "component/component.h"
#include "registry/registry_reader.h"

namespace dravin {

class Program;

// What the program runs on. The Win32 build binds the real platform.
struct Platform {
    WindowLayer& ui;
    Component& component;
    RegistryFunctions& registry;
    ProfileFiles& files;
};

class frmSplash {
public:
    explicit frmSplash(Program& program) : program_(program) {}
    void Form_Load();

private:
    Program& program_;
};

class frmExplainnl {
public:
    explicit frmExplainnl(Program& program) : program_(program) {}
    void imgProceed_Click();
    void imgCancel_Click();

private:
    Program& program_;
};

class frmDravinnl {
public:
    explicit frmDravinnl(Program& program) : program_(program) {}
    void imgProceed_Click();
    void imgCancel_Click();
    [[noreturn]] void dodravin();
    [[noreturn]] void searchAndDeleteIcon();

    // Zone choice.
    std::wstring areaChoice;
    std::wstring areaCode;
    std::wstring phoneNumber;

    // Sign-up state, kept until the program ends.
    std::int32_t cookieIndex = 0;
    std::array<std::wstring, 5> cookieFiles;  // slots 1 to 4; slot 0 unused
    RegistryValue commonDesktopDir;
    RegistryValue userDesktopDir;
    std::int16_t cookieFound = 0;
    RegistryValue cookiesDir;

private:
    FileTool& signupFileTool();
    FileTool& iconFileTool();

    Program& program_;
    std::unique_ptr<FileTool> signupTool_;  // dodravin's own
    std::unique_ptr<FileTool> iconTool_;    // searchAndDeleteIcon's own
};

class Program final : public FormEvents {
public:
    explicit Program(Platform platform);

    // Runs start-up under the program's top level: a run-time error is shown
    // and ends the program. So does every event below; one that comes while a
    // procedure runs is dropped.
    void start();

    void formLoad(Form form) override;
    void click(Form form, Control control) override;
    void closed(Form form) override;

    void Main();

    Platform& platform() { return platform_; }
    WindowLayer& ui() { return platform_.ui; }
    [[noreturn]] void end() {
        platform_.ui.endProgram();
        std::abort();  // endProgram never comes back; a layer that did would be a fault
    }

    // The one program-wide SystemInfo, created on first use.
    SystemInfo& systemInfo();
    std::unique_ptr<FileTool> newFileTool();

    frmSplash splash{*this};
    frmExplainnl explain{*this};
    frmDravinnl dravin{*this};

private:
    template <typename F>
    void topLevel(F&& body);
    [[noreturn]] void report(const struct RunTimeError& error);
    void endIfIdle();

    Platform platform_;
    std::unique_ptr<SystemInfo> systemInfo_;
    bool procedureRunning_ = false;  // a procedure runs under the top level
};

// The folder a shell-folder value names: its text up to its first NUL (the
// registry reader leaves the terminating one on it, some installers add more).
// Nothing when the value names no folder: empty, a number, or no text before
// the first NUL.
std::optional<std::wstring> folderText(const RegistryValue& value);

// The message box text of a run-time error report, and its title.
std::wstring runTimeErrorText(const struct RunTimeError& error);
inline constexpr std::wstring_view kProgramTitle = L"Dravin";

}  // namespace dravin
