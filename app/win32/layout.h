#pragma once
// How each window looks: frame, client size, background, pictures and the
// places of its controls, in client pixels at 96 dots per inch.

#include <windows.h>

#include <span>
#include <string_view>

#include "app/window_layer.h"

namespace dravin::win32 {

enum class ControlKind { picture, pictureButton, label, comboList };

struct FontStyle {
    int height;  // pixels, as a negative LOGFONT height
    int weight;
};

// Every text of the windows is in this face; the labels' boxes are laid out for
// its widths.
inline constexpr wchar_t kFontFace[] = L"MS Sans Serif";

inline constexpr FontStyle kFont8 = {-11, FW_NORMAL};        // 8 pt
inline constexpr FontStyle kFont975 = {-13, FW_NORMAL};      // 9.75 pt
inline constexpr FontStyle kFont975Bold = {-13, FW_BOLD};    // 9.75 pt bold

struct ControlLayout {
    ControlKind kind;
    RECT box;          // left, top, right, bottom
    int picture = 0;   // bitmap resource for pictures and picture buttons
    Control button = Control::imgProceed;  // what a picture button is
    std::wstring_view text = {};           // label text
    FontStyle font = kFont8;
    UINT align = DT_LEFT;                  // label alignment
};

struct FormLayout {
    Form form;
    const wchar_t* className;
    const wchar_t* caption;   // null: no title bar
    SIZE client;
    COLORREF background;      // CLR_INVALID: the system's window colour
    int picture;              // window picture, 0 for none
    bool dialog;              // fixed dialog frame, caption, close box, no task-bar button
    std::span<const ControlLayout> controls;  // front to back
};

const FormLayout& layoutOf(Form form);

// A new font of the windows' face in the given style; the caller owns it.
HFONT createFont(FontStyle style);

// The zone list's colours.
inline constexpr COLORREF kComboBack = RGB(0x50, 0x0B, 0x5E);
inline constexpr COLORREF kComboText = RGB(0xFF, 0xFF, 0xFF);

}  // namespace dravin::win32
