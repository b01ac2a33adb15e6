// The sign-up window's texts in the fonts the window layer really gets: the
// labels' boxes were laid out for "MS Sans Serif", and any other face (a
// machine that lacks it falls back to whatever it has) clips their texts.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "app/win32/layout.h"

namespace dravin::win32 {
namespace {

const ControlLayout& controlOf(Form form, ControlKind kind, std::size_t nth = 0) {
    for (const ControlLayout& control : layoutOf(form).controls)
        if (control.kind == kind && nth-- == 0) return control;
    throw std::logic_error("no such control");
}

// A screen DC with one of the layer's fonts selected, as the window draws with.
class FontInDc {
public:
    explicit FontInDc(FontStyle style) : dc_(GetDC(nullptr)), font_(createFont(style)) {
        old_ = SelectObject(dc_, font_);
    }
    ~FontInDc() {
        SelectObject(dc_, old_);
        DeleteObject(font_);
        ReleaseDC(nullptr, dc_);
    }
    FontInDc(const FontInDc&) = delete;
    FontInDc& operator=(const FontInDc&) = delete;

    bool created() const { return font_ != nullptr; }

    std::wstring face() const {
        wchar_t name[LF_FACESIZE] = {};
        GetTextFaceW(dc_, LF_FACESIZE, name);
        return name;
    }

    int width(std::wstring_view text) const {
        SIZE size{};
        GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_;
};

int widthOf(const RECT& box) { return box.right - box.left; }

TEST(SignupWindowFonts, LabelsAndZoneListResolveToTheirFace) {
    const struct {
        const char* what;
        FontStyle style;
    } cases[] = {
        {"Label1", controlOf(Form::frmDravinnl, ControlKind::label, 0).font},
        {"Label2", controlOf(Form::frmDravinnl, ControlKind::label, 1).font},
        {"cmbArea", controlOf(Form::frmDravinnl, ControlKind::comboList).font},
    };
    for (const auto& c : cases) {
        FontInDc font(c.style);
        ASSERT_TRUE(font.created()) << c.what;
        const std::wstring face = font.face();
        EXPECT_EQ(face, kFontFace) << c.what << " is drawn in \"" << std::string(face.begin(), face.end())
                                   << "\", not in the face the layout was made for";
    }
}

TEST(SignupWindowFonts, LabelTextsFitTheirBoxesAsLaidOut) {
    const ControlLayout& label1 = controlOf(Form::frmDravinnl, ControlKind::label, 0);
    const ControlLayout& label2 = controlOf(Form::frmDravinnl, ControlKind::label, 1);
    const ControlLayout& list = controlOf(Form::frmDravinnl, ControlKind::comboList);

    {
        // Right-aligned and whole: the trailing blank keeps the colon one
        // blank's width, and the box's end one more pixel, left of the list.
        FontInDc font(label1.font);
        ASSERT_EQ(label1.align, static_cast<UINT>(DT_RIGHT));
        ASSERT_EQ(label1.text.back(), L' ');
        EXPECT_EQ(list.box.left - label1.box.right, 1);
        const int text = font.width(label1.text);
        EXPECT_LE(text, widthOf(label1.box)) << "Label1's text is " << text << " px in a " << widthOf(label1.box)
                                             << " px box: its start is cut off";
        EXPECT_GT(font.width(L" "), 0);
    }
    {
        // Centred and whole, with a margin on each side.
        FontInDc font(label2.font);
        ASSERT_EQ(label2.align, static_cast<UINT>(DT_CENTER));
        const int text = font.width(label2.text);
        EXPECT_LE(text + 2, widthOf(label2.box)) << "Label2's text is " << text << " px in a " << widthOf(label2.box)
                                                 << " px box: no margin is left at its sides";
    }
}

}  // namespace
}  // namespace dravin::win32
