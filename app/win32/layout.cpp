/*
 * Holds each window's look as constant tables: client size, background, window picture, frame kind
 * and its controls front to back, in client pixels. layoutOf picks a table by the Form's numeric
 * value, so kLayouts must list the forms in that order. createFont makes a new font in the shared
 * face for a given style.
 */
#include "app/win32/layout.h"

#include "app/res/resource_ids.h"

namespace dravin::win32 {
namespace {

// Turns a width and height into right and bottom: box(32, 16, 290, 150) gives {32, 16, 322, 166}.
constexpr RECT box(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

constexpr ControlLayout kSplashControls[] = {
    {ControlKind::picture, box(32, 16, 290, 150), IDB_SPLASH},
};

// The bar is larger than the window; the client area clips it to a strip.
constexpr ControlLayout kExplainControls[] = {
    {ControlKind::pictureButton, box(215, 328, 80, 27), IDB_CANCEL, Control::imgCancel},
    {ControlKind::pictureButton, box(126, 328, 80, 27), IDB_PROCEED, Control::imgProceed},
    {ControlKind::picture, box(0, 325, 565, 100), IDB_BAR},
};

// Front to back: the buttons come before the bar, so a click on them hits them, and the bar is
// drawn first, underneath them.
constexpr ControlLayout kDravinControls[] = {
    {ControlKind::comboList, box(284, 72, 73, 24), 0, Control::imgProceed, {}, kFont975Bold},
    // The trailing blank keeps the colon clear of the list.
    {ControlKind::label, box(40, 76, 243, 15), 0, Control::imgProceed,
     L"Kies uw lokale telefoonzone uit deze lijst: ", kFont975, DT_RIGHT},
    {ControlKind::label, box(50, 102, 297, 17), 0, Control::imgProceed,
     L"(Klik op de pijl om uit de verschillende opties te kiezen)", kFont8, DT_CENTER},
    {ControlKind::pictureButton, box(210, 138, 80, 27), IDB_CANCEL, Control::imgCancel},
    {ControlKind::pictureButton, box(110, 138, 80, 27), IDB_PROCEED, Control::imgProceed},
    {ControlKind::picture, box(0, 136, 565, 100), IDB_BAR},
};

constexpr wchar_t kCaption[] = L"Registreer Tamvo gratis Internet-toegang";

const FormLayout kLayouts[] = {
    {Form::frmSplash, L"frmSplash", nullptr, {350, 183}, RGB(255, 255, 255), 0, false, kSplashControls},
    {Form::frmExplainnl, L"frmExplainnl", kCaption, {423, 357}, CLR_INVALID, IDB_EXPLAIN, true, kExplainControls},
    {Form::frmDravinnl, L"frmDravinnl", kCaption, {401, 167}, RGB(255, 255, 255), IDB_BANNER, true, kDravinControls},
};

}  // namespace

// No range check: form must be one of the three listed.
const FormLayout& layoutOf(Form form) { return kLayouts[static_cast<int>(form)]; }

HFONT createFont(FontStyle style) {
    return CreateFontW(style.height, 0, 0, 0, style.weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, kFontFace);
}

}  // namespace dravin::win32
