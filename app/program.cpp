#include "app/program.h"

#include <new>

#include "app/run_time_error.h"
#include "base/decimal.h"

namespace dravin {

Program::Program(Platform platform) : platform_(platform) {}

std::wstring runTimeErrorText(const RunTimeError& error) {
    return L"Run-time error '" + decimalText(error.number) + L"':\n\n" + error.text;
}

void Program::report(const RunTimeError& error) {
    // Whatever the box itself does, the program ends after it.
    (void)ui().messageBox(runTimeErrorText(error), kProgramTitle, kMbOkError);
    end();
}

// One procedure at a time: a modal box inside a handler (a run-time error, the
// zone question) dispatches what is queued for our windows, and the wait for
// the wizard answers what other programs send them; a click or a close that
// comes that way would run a second handler inside the first. It is dropped,
// which is also what keeps a close sent to the hidden sign-up window from
// ending the sign-up early; a window lost meanwhile is seen by the check once
// the handler ends.
template <typename F>
void Program::topLevel(F&& body) {
    if (procedureRunning_) return;
    procedureRunning_ = true;
    try {
        body();
    } catch (const RunTimeError& error) {
        report(error);
    } catch (const std::bad_alloc&) {
        report(RunTimeError{7, L"Out of memory"});
    }
    procedureRunning_ = false;
    endIfIdle();
}

void Program::start() {
    topLevel([this] { Main(); });
}

void Program::Main() {
    must(ui().show(Form::frmSplash));  // loading it runs the single-instance guard
    must(ui().repaint(Form::frmSplash));
    must(ui().load(Form::frmExplainnl));  // the splash stands while this takes
    must(ui().unload(Form::frmSplash));
    must(ui().show(Form::frmExplainnl));
}

void Program::formLoad(Form form) {
    if (form == Form::frmSplash) splash.Form_Load();
}

void Program::click(Form form, Control control) {
    topLevel([&] {
        switch (form) {
        case Form::frmSplash:
            break;
        case Form::frmExplainnl:
            if (control == Control::imgProceed) explain.imgProceed_Click();
            else explain.imgCancel_Click();
            break;
        case Form::frmDravinnl:
            if (control == Control::imgProceed) dravin.imgProceed_Click();
            else dravin.imgCancel_Click();
            break;
        }
    });
}

void Program::closed(Form form) {
    topLevel([&] { must(ui().unload(form)); });
}

// Once no handler runs, a program without a loaded window has nothing left to do.
void Program::endIfIdle() {
    if (!ui().anyLoaded()) end();
}

SystemInfo& Program::systemInfo() {
    if (!systemInfo_) must(platform_.component.createSystemInfo(systemInfo_));
    return *systemInfo_;
}

std::unique_ptr<FileTool> Program::newFileTool() {
    std::unique_ptr<FileTool> tool;
    must(platform_.component.createFileTool(tool));
    return tool;
}

void frmSplash::Form_Load() {
    bool running = false;
    must(program_.ui().anotherInstanceRunning(running));
    if (running) program_.end();
}

void frmExplainnl::imgCancel_Click() { program_.end(); }

void frmExplainnl::imgProceed_Click() {
    WindowLayer& ui = program_.ui();
    must(ui.unload(Form::frmExplainnl));
    must(ui.load(Form::frmDravinnl));
    must(ui.show(Form::frmDravinnl));
}

}  // namespace dravin
