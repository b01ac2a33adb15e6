// Dravin.exe: binds the sign-up program to the real platform and runs it.

#include <windows.h>

#include "app/program.h"
#include "app/win32/profile_files.h"
#include "app/win32/window_layer_win32.h"
#include "component/component.h"
#include "registry/registry_reader.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace dravin;

    win32::Win32WindowLayer ui(instance);
    const std::unique_ptr<Component> component = makeWin32Component();
    const std::unique_ptr<ProfileFiles> files = makeWin32ProfileFiles();
    Program program(Platform{ui, *component, systemRegistry(), *files});
    ui.setEvents(program);

    program.start();

    // From here the program only answers clicks and closings; it ends itself.
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
