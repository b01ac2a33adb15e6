#include "app/win32/window_layer_win32.h"

#include <commctrl.h>

#include <string>

#include "app/res/resource_ids.h"
#include "app/zones.h"
#include "base/win32_status.h"

namespace dravin::win32 {
namespace {

constexpr wchar_t kApplicationClass[] = L"DravinApplication";
constexpr wchar_t kInstanceMutex[] = L"Local\\Dravin.SingleInstance";
constexpr int kComboId = 100;
constexpr int kComboVisibleItems = 8;

std::size_t indexOf(Form form) { return static_cast<std::size_t>(form); }

struct CreateParams {
    Win32WindowLayer* layer;
    Form form;
};

bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

Win32WindowLayer::Win32WindowLayer(HINSTANCE instance) : instance_(instance) {}

Status Win32WindowLayer::registerClassOf(Form form) {
    bool& registered = classRegistered_[indexOf(form)];
    if (registered) return Status::success();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;  // the second press of a double click must not click again
    wc.lpfnWndProc = windowProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance_;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = layoutOf(form).className;
    if (!RegisterClassExW(&wc)) return lastErrorStatus(L"Cannot register a window class");
    registered = true;
    return Status::success();
}

// Made when the first dialog is built, so that nothing but its own window
// stands between the start and the splash.
Status Win32WindowLayer::prepareDialogs() {
    if (application_) return Status::success();

    icon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    smallIcon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    hand_ = LoadCursorW(instance_, MAKEINTRESOURCEW(IDR_HAND));

    WNDCLASSEXW app{};
    app.cbSize = sizeof app;
    app.lpfnWndProc = applicationProc;
    app.hInstance = instance_;
    app.hIcon = icon_;
    app.hIconSm = smallIcon_;  // else the system scales a copy down from the large one
    app.lpszClassName = kApplicationClass;
    if (!RegisterClassExW(&app)) return lastErrorStatus(L"Cannot register the application window");

    application_ = CreateWindowExW(0, kApplicationClass, L"Dravin", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   instance_, nullptr);
    if (!application_) return lastErrorStatus(L"Cannot create the application window");
    return Status::success();
}

Status Win32WindowLayer::build(Form form) {
    if (Status s = registerClassOf(form); !s.ok()) return s;
    const FormLayout& layout = layoutOf(form);
    if (layout.dialog)
        if (Status s = prepareDialogs(); !s.ok()) return s;

    DWORD style = WS_POPUP | WS_CLIPCHILDREN;
    DWORD exStyle = 0;
    HWND owner = nullptr;
    if (layout.dialog) {
        style |= WS_CAPTION | WS_SYSMENU;
        exStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        owner = application_;
    } else {
        style |= WS_BORDER;
        exStyle |= WS_EX_APPWINDOW;
    }

    RECT frame = {0, 0, layout.client.cx, layout.client.cy};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

    for (const ControlLayout& control : layout.controls)
        if (control.picture && !picture(control.picture)) return lastErrorStatus(L"Cannot load a picture");
    if (layout.picture && !picture(layout.picture)) return lastErrorStatus(L"Cannot load a picture");

    CreateParams params{this, form};
    HWND hwnd = CreateWindowExW(exStyle, layout.className, layout.caption ? layout.caption : L"", style, x, y,
                                width, height, owner, nullptr, instance_, &params);
    if (!hwnd) return lastErrorStatus(L"Cannot create a window");
    windows_[indexOf(form)].hwnd = hwnd;
    if (layout.dialog) {
        // A dialog frame shows no caption icon on Windows unless it is given
        // one. Given here only, not by the class as well: under Wine every
        // icon a window gets is converted for the X server once more. The
        // small one first, or one is scaled down from the large in between.
        SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
        SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    }

    if (layout.dialog) {
        // A fixed dialog offers only Move and Close.
        HMENU menu = GetSystemMenu(hwnd, FALSE);
        for (UINT item : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) DeleteMenu(menu, item, MF_BYCOMMAND);
    }

    for (const ControlLayout& control : layout.controls) {
        if (control.kind != ControlKind::comboList) continue;
        if (Status s = buildComboList(form, control); !s.ok()) {
            windows_[indexOf(form)] = {};  // forgotten first, as unload does: not a window lost to someone else
            DestroyWindow(hwnd);
            return s;
        }
    }
    return Status::success();
}

Status Win32WindowLayer::buildComboList(Form form, const ControlLayout& control) {
    Window& window = windows_[indexOf(form)];
    const int width = control.box.right - control.box.left;
    const int height = control.box.bottom - control.box.top;
    HWND combo = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                                 control.box.left, control.box.top, width, height, window.hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kComboId)), instance_, nullptr);
    if (!combo) return lastErrorStatus(L"Cannot create the zone list");
    SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(font(control.font)), FALSE);
    for (std::wstring_view zone : kZoneList) {
        const std::wstring item(zone);
        if (SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str())) < 0)
            return Status::failure(7, L"Out of memory");
    }

    // The box's height follows from its font; bring it to the layout's height.
    RECT actual;
    GetWindowRect(combo, &actual);
    const LRESULT field = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    const int difference = height - (actual.bottom - actual.top);
    if (field > 0 && difference != 0)
        SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field + difference);
    const LRESULT item = SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
    SetWindowPos(combo, nullptr, 0, 0, width, height + kComboVisibleItems * static_cast<int>(item) + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    window.combo = combo;
    return Status::success();
}

Status Win32WindowLayer::load(Form form) {
    if (isLoaded(form)) return Status::success();
    if (Status s = build(form); !s.ok()) return s;
    if (events_) events_->formLoad(form);
    return Status::success();
}

Status Win32WindowLayer::show(Form form) {
    if (Status s = load(form); !s.ok()) return s;
    const Window& window = windows_[indexOf(form)];
    // The splash takes no input: activating it would take the focus from the
    // person's window only to hand it on as the splash goes, and under Wine
    // both hand-overs cost more than the splash itself.
    ShowWindow(window.hwnd, layoutOf(form).dialog ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
    if (window.combo) SetFocus(window.combo);
    return Status::success();
}

Status Win32WindowLayer::repaint(Form form) {
    HWND hwnd = windows_[indexOf(form)].hwnd;
    if (!hwnd) return Status::failure(364, L"Object was unloaded");
    if (!RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN))
        return lastErrorStatus(L"Cannot draw a window");
    return Status::success();
}

Status Win32WindowLayer::hide(Form form) {
    HWND hwnd = windows_[indexOf(form)].hwnd;
    if (!hwnd) return Status::failure(364, L"Object was unloaded");
    ShowWindow(hwnd, SW_HIDE);
    return Status::success();
}

Status Win32WindowLayer::unload(Form form) {
    Window& window = windows_[indexOf(form)];
    if (!window.hwnd) return Status::success();
    HWND hwnd = window.hwnd;
    window = {};
    if (!DestroyWindow(hwnd)) return lastErrorStatus(L"Cannot close a window");
    return Status::success();
}

bool Win32WindowLayer::isLoaded(Form form) const { return windows_[indexOf(form)].hwnd != nullptr; }

bool Win32WindowLayer::anyLoaded() const {
    for (const Window& window : windows_)
        if (window.hwnd) return true;
    return false;
}

Status Win32WindowLayer::areaText(std::wstring& text) {
    HWND combo = windows_[indexOf(Form::frmDravinnl)].combo;
    if (!combo) return Status::failure(364, L"Object was unloaded");
    const int length = GetWindowTextLengthW(combo);
    std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(combo, buffer.data(), length + 1);
    buffer.resize(static_cast<std::size_t>(copied));
    text = std::move(buffer);
    return Status::success();
}

HWND Win32WindowLayer::ownerForMessages() const {
    for (const Window& window : windows_)
        if (window.hwnd && IsWindowVisible(window.hwnd)) return window.hwnd;
    return nullptr;
}

Status Win32WindowLayer::messageBox(std::wstring_view text, std::wstring_view title, unsigned flags) {
    const std::wstring t(text), c(title);
    if (MessageBoxW(ownerForMessages(), t.c_str(), c.c_str(), flags) == 0)
        return lastErrorStatus(L"Cannot show a message");
    return Status::success();
}

Status Win32WindowLayer::anotherInstanceRunning(bool& running) {
    // The first copy to create the mutex owns the name until it exits, so two
    // copies started together cannot both see themselves as the first.
    if (!instanceMutex_) {
        instanceMutex_ = CreateMutexW(nullptr, FALSE, kInstanceMutex);
        const DWORD error = GetLastError();
        if (!instanceMutex_) {
            // A first copy running elevated or under another account owns a
            // name this copy may not open: that copy runs all the same.
            if (error == ERROR_ACCESS_DENIED) {
                running = true;
                return Status::success();
            }
            return errorStatus(error, L"Cannot tell whether the program already runs");
        }
        running = error == ERROR_ALREADY_EXISTS;
        return Status::success();
    }
    running = false;
    return Status::success();
}

void Win32WindowLayer::endProgram() { ExitProcess(0); }

HBITMAP Win32WindowLayer::picture(int id) {
    for (const auto& [known, bitmap] : pictures_)
        if (known == id) return bitmap;
    auto bitmap = static_cast<HBITMAP>(LoadImageW(instance_, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (bitmap) pictures_.emplace_back(id, bitmap);
    return bitmap;
}

HFONT Win32WindowLayer::font(FontStyle style) {
    for (const auto& [known, f] : fonts_)
        if (known.height == style.height && known.weight == style.weight) return f;
    HFONT f = createFont(style);
    if (f) fonts_.emplace_back(style, f);
    return f;
}

HBRUSH Win32WindowLayer::comboBrush() {
    if (!comboBrush_) comboBrush_ = CreateSolidBrush(kComboBack);
    return comboBrush_;
}

int Win32WindowLayer::buttonAt(Form form, POINT client) const {
    const auto controls = layoutOf(form).controls;
    // Front to back: the first control under the point is the one hit.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (!inside(controls[i].box, client)) continue;
        return controls[i].kind == ControlKind::pictureButton ? static_cast<int>(i) : -1;
    }
    return -1;
}

void Win32WindowLayer::paint(Form form, HDC target) {
    const FormLayout& layout = layoutOf(form);
    const int width = layout.client.cx, height = layout.client.cy;

    // Drawn off screen in one go, so the person never sees the layers arrive.
    HDC dc = CreateCompatibleDC(target);
    HBITMAP canvas = CreateCompatibleBitmap(target, width, height);
    HGDIOBJ oldCanvas = SelectObject(dc, canvas);
    HDC source = CreateCompatibleDC(target);

    const COLORREF background = layout.background == CLR_INVALID ? GetSysColor(COLOR_WINDOW) : layout.background;
    HBRUSH fill = CreateSolidBrush(background);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, fill);
    DeleteObject(fill);

    auto blit = [&](int id, int x, int y) {
        HBITMAP bitmap = picture(id);
        if (!bitmap) return;
        BITMAP info;
        GetObjectW(bitmap, sizeof info, &info);
        HGDIOBJ old = SelectObject(source, bitmap);
        BitBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
    };

    if (layout.picture) blit(layout.picture, 0, 0);
    for (auto control = layout.controls.rbegin(); control != layout.controls.rend(); ++control) {
        switch (control->kind) {
        case ControlKind::picture:
        case ControlKind::pictureButton:
            blit(control->picture, control->box.left, control->box.top);
            break;
        case ControlKind::label: {
            RECT box = control->box;
            HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
            FillRect(dc, &box, white);
            DeleteObject(white);
            HGDIOBJ oldFont = SelectObject(dc, font(control->font));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            const std::wstring text(control->text);
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
                      control->align | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
            SelectObject(dc, oldFont);
            break;
        }
        case ControlKind::comboList:
            break;  // a child window of its own, above everything drawn here
        }
    }

    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    DeleteDC(source);
    SelectObject(dc, oldCanvas);
    DeleteObject(canvas);
    DeleteDC(dc);
}

// Window-closing tools send a close to every top-level window of a process,
// this hidden one too; destroying it would take the dialogs it owns along.
LRESULT CALLBACK Win32WindowLayer::applicationProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Win32WindowLayer::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* params = static_cast<CreateParams*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(params->layer));
        SetWindowLongPtrW(hwnd, 0, static_cast<LONG_PTR>(params->form));
    }
    auto* layer = reinterpret_cast<Win32WindowLayer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!layer) return DefWindowProcW(hwnd, message, wParam, lParam);
    const auto form = static_cast<Form>(GetWindowLongPtrW(hwnd, 0));
    return layer->handle(form, hwnd, message, wParam, lParam);
}

LRESULT Win32WindowLayer::handle(Form form, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window& window = windows_[indexOf(form)];
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // WM_PAINT covers every pixel
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        paint(form, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wParam) == hwnd && LOWORD(lParam) == HTCLIENT) {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(hwnd, &p);
            SetCursor(buttonAt(form, p) >= 0 && hand_ ? hand_ : LoadCursorW(nullptr, IDC_ARROW));
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN: {
        const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        window.pressed = buttonAt(form, p);
        if (window.pressed >= 0) SetCapture(hwnd);
        return 0;
    }
    case WM_LBUTTONUP: {
        const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const int pressed = window.pressed;
        window.pressed = -1;
        if (GetCapture() == hwnd) ReleaseCapture();
        // The handler may unload this very window: nothing here touches it afterwards.
        if (pressed >= 0 && buttonAt(form, p) == pressed && events_)
            events_->click(form, layoutOf(form).controls[static_cast<std::size_t>(pressed)].button);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        return 0;
    case WM_CAPTURECHANGED:
        window.pressed = -1;
        return 0;
    case WM_CLOSE:
        // Hidden or not, a window asked to close goes: one that stayed loaded
        // unseen would keep the program, and its single-instance name, alive.
        // The sign-up window hidden while the wizard runs is safe all the same:
        // the program drops a close that comes while a procedure runs.
        if (events_) events_->closed(form);
        return 0;
    case WM_NCDESTROY:
        // Unload forgets a window before destroying it; one still held here
        // was destroyed by someone else and is unloaded all the same.
        if (window.hwnd == hwnd) {
            window = {};
            if (events_) events_->closed(form);
        }
        break;
    case WM_SETFOCUS:
        if (window.combo) {
            SetFocus(window.combo);
            return 0;
        }
        break;
    // The list's box asks for its colours as an edit field does, its dropped
    // list as a list box: both are the zone list's purple.
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, kComboText);
        SetBkColor(dc, kComboBack);
        return reinterpret_cast<LRESULT>(comboBrush());
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace dravin::win32
