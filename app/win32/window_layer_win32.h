#pragma once
// The window layer on Win32: real top-level windows whose pictures, labels and
// picture buttons are drawn and hit-tested by the window itself; the zone list
// is the one child window.

#include <windows.h>

#include <array>
#include <utility>
#include <vector>

#include "app/window_layer.h"
#include "app/win32/layout.h"

namespace dravin::win32 {

class Win32WindowLayer final : public WindowLayer {
public:
    explicit Win32WindowLayer(HINSTANCE instance);
    Win32WindowLayer(const Win32WindowLayer&) = delete;
    Win32WindowLayer& operator=(const Win32WindowLayer&) = delete;

    void setEvents(FormEvents& events) { events_ = &events; }

    Status load(Form form) override;
    Status show(Form form) override;
    Status repaint(Form form) override;
    Status hide(Form form) override;
    Status unload(Form form) override;
    bool isLoaded(Form form) const override;
    bool anyLoaded() const override;
    Status areaText(std::wstring& text) override;
    Status messageBox(std::wstring_view text, std::wstring_view title, unsigned flags) override;
    Status anotherInstanceRunning(bool& running) override;
    [[noreturn]] void endProgram() override;

private:
    struct Window {
        HWND hwnd = nullptr;
        HWND combo = nullptr;
        int pressed = -1;  // index of the picture button under a press, -1 for none
    };

    static LRESULT CALLBACK applicationProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(Form form, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    Status registerClassOf(Form form);
    Status prepareDialogs();
    Status build(Form form);
    Status buildComboList(Form form, const ControlLayout& control);
    void paint(Form form, HDC dc);
    int buttonAt(Form form, POINT client) const;
    HBITMAP picture(int id);
    HFONT font(FontStyle style);
    HBRUSH comboBrush();
    HWND ownerForMessages() const;

    HINSTANCE instance_;
    FormEvents* events_ = nullptr;
    HWND application_ = nullptr;  // hidden owner that keeps the dialogs off the task bar
    HCURSOR hand_ = nullptr;
    HICON icon_ = nullptr;
    HICON smallIcon_ = nullptr;
    HANDLE instanceMutex_ = nullptr;
    std::array<bool, 3> classRegistered_{};
    std::array<Window, 3> windows_{};
    HBRUSH comboBrush_ = nullptr;
    // A handful of each, kept for the program's life: looked up in turn.
    std::vector<std::pair<int, HBITMAP>> pictures_;
    std::vector<std::pair<FontStyle, HFONT>> fonts_;
};

}  // namespace dravin::win32
