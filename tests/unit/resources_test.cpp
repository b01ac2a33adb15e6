// The committed picture, icon and cursor files: their formats, and their
// colours at the places where the windows' look depends on them (the lime
// that must merge with the bar, the logo's block and disc, the white
// margins and the grey rule).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The resource folder, found from this source file's own place so that the
// test needs no working directory. The Windows tree's tests run under Wine,
// where the Unix path compiled into __FILE__ is reached through drive Z:.
std::string resourcePath(const char* name) {
    // __FILE__ holds this source's path as it was compiled. The resources sit two folders up, in
    // app/res.
    std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
    // generic_string writes forward slashes, and lexically_normal folds the ".." steps away.
    std::string path = (here / ".." / ".." / "app" / "res" / name).lexically_normal().generic_string();
#ifdef _WIN32
    // For a source at /src/tests/unit/resources_test.cpp the result is Z:/src/app/res/<name>.
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
#endif
    return path;
}

std::optional<Bytes> readFile(const char* name) {
    // Binary mode, so no line-end translation alters the bytes on Windows.
    std::FILE* f = std::fopen(resourcePath(name).c_str(), "rb");
    if (!f) return std::nullopt;
    Bytes data;
    std::uint8_t buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    return data;
}

// Loads a resource file, or skips the test when the source tree is not
// reachable (a test binary copied elsewhere).
#define LOAD_OR_SKIP(var, name)                                                         \
    auto var##_opt = readFile(name);                                                    \
    if (!var##_opt) GTEST_SKIP() << "cannot open " << resourcePath(name);              \
    const Bytes& var = *var##_opt

// Little-endian, as BMP and ICO store their fields. at() throws when a field runs past the data,
// which fails the test.
std::uint32_t u16(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
std::uint32_t u32(const Bytes& b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }
// The same four bytes read as signed, as BMP stores width and height.
std::int32_t s32(const Bytes& b, std::size_t at) { return static_cast<std::int32_t>(u32(b, at)); }

// Packs channels as 0xRRGGBB, the form of the colour constants below.
std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r << 16 | g << 8 | b; }

std::string hex(std::uint32_t c) {
    char s[8];
    // Six upper-case hex digits after '#', so failures show colours in the same form as the
    // constants. Eight bytes hold the seven characters and the NUL.
    std::snprintf(s, sizeof s, "#%06X", static_cast<unsigned>(c));
    return s;
}

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kLime = 0xDEE21E;
constexpr std::uint32_t kPill = 0x67185E;
constexpr std::uint32_t kPurple = 0x660099;
constexpr std::uint32_t kDisc = 0xCCCC00;
constexpr std::uint32_t kRule = 0xC1C1C1;
constexpr std::uint32_t kLogoLime = 0xE0E71B;
constexpr std::uint32_t kLogoDisc = 0x540D59;

// A 24-bit bottom-up BMP, read after its headers were checked.
struct Picture {
    int width;
    int height;
    // Points at the loaded bytes, which must outlive the Picture.
    const Bytes* data;
    // Rows are stored bottom first after the 54 header bytes, each padded to a multiple of 4, with
    // pixels in B, G, R order. For a 290-pixel width a row holds 870 bytes padded to 872, so pixel
    // (0, 0) of a 150-row picture starts at 54 + 149 * 872.
    std::uint32_t at(int x, int y) const {
        std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
        std::size_t p = 54 + static_cast<std::size_t>(height - 1 - y) * stride + static_cast<std::size_t>(x) * 3;
        return rgb((*data)[p + 2], (*data)[p + 1], (*data)[p]);
    }
};

struct PictureFile {
    const char* name;
    int width;
    int height;
};

// Each committed picture, with the width and height its header must state.
constexpr PictureFile kPictures[] = {
    {"splash.bmp", 290, 150}, {"banner.bmp", 400, 65},  {"explain.bmp", 423, 350},
    {"cancel.bmp", 80, 27},   {"proceed.bmp", 80, 27}, {"bar.bmp", 565, 100},
};

TEST(ResourcePictures, AreUncompressed24BitBottomUpBitmapsOfTheirSizes) {
    for (const PictureFile& pic : kPictures) {
        SCOPED_TRACE(pic.name);
        LOAD_OR_SKIP(b, pic.name);
        // 54 bytes are the 14-byte file header plus the 40-byte info header.
        ASSERT_GE(b.size(), 54u);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(u32(b, 2), b.size()) << "file size field";
        EXPECT_EQ(u32(b, 10), 54u) << "pixels right after the headers, no palette";
        EXPECT_EQ(u32(b, 14), 40u) << "BITMAPINFOHEADER";
        EXPECT_EQ(s32(b, 18), pic.width);
        EXPECT_EQ(s32(b, 22), pic.height) << "positive height: bottom-up";
        EXPECT_EQ(u16(b, 26), 1u) << "planes";
        EXPECT_EQ(u16(b, 28), 24u) << "bits per pixel";
        EXPECT_EQ(u32(b, 30), 0u) << "BI_RGB";
        // bar.bmp, 565 pixels wide, has 1695 bytes per row, padded to 1696.
        std::size_t stride = (static_cast<std::size_t>(pic.width) * 3 + 3) / 4 * 4;
        EXPECT_EQ(b.size(), 54 + stride * static_cast<std::size_t>(pic.height)) << "rows padded to 4 bytes";
    }
}

// Every pixel of the rectangle (inclusive) has the colour; a single probe
// is a 1 x 1 rectangle.
struct Probe {
    const char* file;
    int x0, y0, x1, y1;
    std::uint32_t colour;
    const char* what;
};

// x counts from the left and y from the top, as Picture::at takes them, with both corners
// inclusive.
constexpr Probe kProbes[] = {
    // The logo: purple block with square left corners, yellow-green disc.
    {"splash.bmp", 200, 10, 200, 10, kPurple, "block"},
    {"splash.bmp", 106, 0, 277, 50, kPurple, "block above the letters"},
    {"splash.bmp", 106, 101, 106, 101, kPurple, "square bottom-left corner"},
    {"splash.bmp", 289, 13, 289, 60, kPurple, "right edge below the curve"},
    {"splash.bmp", 289, 0, 289, 0, kWhite, "curved top-right corner"},
    {"splash.bmp", 277, 89, 277, 89, kDisc, "disc centre"},
    {"splash.bmp", 271, 83, 283, 95, kDisc, "disc interior"},
    {"splash.bmp", 0, 0, 105, 32, kWhite, "above the capital"},
    {"splash.bmp", 99, 0, 105, 101, kWhite, "gap between the purple letters and the block"},
    {"splash.bmp", 10, 38, 10, 38, kPurple, "bar of the T"},
    {"splash.bmp", 0, 102, 289, 116, kWhite, "between logo and slogan"},
    {"splash.bmp", 0, 102, 28, 149, kWhite, "left of the slogan"},
    {"splash.bmp", 259, 102, 289, 149, kWhite, "right of the slogan"},
    {"splash.bmp", 0, 140, 289, 149, kWhite, "below the slogan"},
    // The heading's rule, where no descender crosses it, and the small logo.
    {"banner.bmp", 0, 53, 9, 53, kRule, "rule left of the heading"},
    {"banner.bmp", 200, 53, 399, 53, kRule, "rule right of the heading"},
    {"banner.bmp", 0, 0, 9, 52, kWhite, "left margin"},
    {"banner.bmp", 0, 56, 399, 64, kWhite, "below the descenders"},
    {"banner.bmp", 392, 0, 399, 52, kWhite, "right of the logo"},
    {"banner.bmp", 350, 10, 350, 10, kLogoLime, "logo block"},
    {"banner.bmp", 386, 42, 386, 42, kLogoDisc, "logo disc"},
    // The same three, 3 px lower and the logo 22 px further right.
    {"explain.bmp", 0, 56, 9, 56, kRule, "rule left of the heading"},
    {"explain.bmp", 200, 56, 422, 56, kRule, "rule right of the heading"},
    {"explain.bmp", 372, 13, 372, 13, kLogoLime, "logo block"},
    {"explain.bmp", 408, 45, 408, 45, kLogoDisc, "logo disc"},
    {"explain.bmp", 414, 0, 422, 55, kWhite, "right of the logo"},
    {"explain.bmp", 0, 57, 9, 349, kWhite, "left margin of the text"},
    {"explain.bmp", 0, 309, 422, 349, kWhite, "bottom rows under the bar"},
    // Buttons: lime around the pill so they merge with the bar, the pill's
    // colour on both sides of the word and on its top and bottom rows.
    {"cancel.bmp", 0, 0, 79, 0, kLime, "top row"},
    {"cancel.bmp", 0, 26, 79, 26, kLime, "bottom row"},
    {"cancel.bmp", 0, 0, 1, 26, kLime, "left columns"},
    {"cancel.bmp", 79, 0, 79, 0, kLime, "top-right corner"},
    {"cancel.bmp", 79, 26, 79, 26, kLime, "bottom-right corner"},
    {"cancel.bmp", 4, 11, 6, 15, kPill, "pill left of the word"},
    {"cancel.bmp", 74, 11, 75, 15, kPill, "pill right of the word"},
    {"cancel.bmp", 20, 1, 60, 2, kPill, "pill top"},
    {"cancel.bmp", 20, 24, 60, 25, kPill, "pill bottom"},
    {"proceed.bmp", 0, 0, 79, 0, kLime, "top row"},
    {"proceed.bmp", 0, 26, 79, 26, kLime, "bottom row"},
    {"proceed.bmp", 0, 0, 1, 26, kLime, "left columns"},
    {"proceed.bmp", 79, 0, 79, 0, kLime, "top-right corner"},
    {"proceed.bmp", 79, 26, 79, 26, kLime, "bottom-right corner"},
    {"proceed.bmp", 4, 11, 6, 15, kPill, "pill left of the word"},
    {"proceed.bmp", 74, 11, 75, 15, kPill, "pill right of the word"},
    {"proceed.bmp", 20, 1, 60, 2, kPill, "pill top"},
    {"proceed.bmp", 20, 24, 60, 25, kPill, "pill bottom"},
    {"bar.bmp", 0, 0, 564, 99, kLime, "whole bar"},
};

TEST(ResourcePictures, HoldTheirFixedColoursAtTheProbes) {
    for (const Probe& probe : kProbes) {
        SCOPED_TRACE(std::string(probe.file) + ": " + probe.what);
        LOAD_OR_SKIP(b, probe.file);
        // Only the bit depth is rechecked here, because Picture::at assumes three bytes a pixel.
        ASSERT_EQ(u16(b, 28), 24u);
        Picture pic{s32(b, 18), s32(b, 22), &b};
        // A probe that does not fit ends the test instead of reading past the pixels.
        ASSERT_LT(probe.x1, pic.width);
        ASSERT_LT(probe.y1, pic.height);
        int wrong = 0;
        for (int y = probe.y0; y <= probe.y1; ++y)
            for (int x = probe.x0; x <= probe.x1; ++x)
                if (pic.at(x, y) != probe.colour && wrong++ == 0)
                    ADD_FAILURE() << "(" << x << ", " << y << ") is " << hex(pic.at(x, y)) << ", want "
                                  << hex(probe.colour);
        EXPECT_EQ(wrong, 0) << "pixels off colour";
    }
}

TEST(ResourcePictures, ButtonWordIsWhiteOnTheXHeightRows) {
    // Rows 10 to 16 carry the word; above the ascenders and below the
    // descenders the pill holds no white at all.
    for (const char* name : {"cancel.bmp", "proceed.bmp"}) {
        SCOPED_TRACE(name);
        LOAD_OR_SKIP(b, name);
        Picture pic{s32(b, 18), s32(b, 22), &b};
        int onWord = 0, offWord = 0;
        // 27 rows and 80 columns, the button size listed in kPictures.
        for (int y = 0; y < 27; ++y) {
            bool xHeight = y >= 10 && y <= 16;
            // Rows 7 to 9 and 17 to 19 are in neither band, so white there is not counted at all.
            bool clear = y <= 6 || y >= 20;
            for (int x = 0; x < 80; ++x) {
                if (pic.at(x, y) != kWhite) continue;
                // The bools add 1 or 0, and the bands do not overlap, so a white pixel counts
                // toward at most one total.
                onWord += xHeight;
                offWord += clear;
            }
        }
        EXPECT_GE(onWord, 40);
        EXPECT_EQ(offWord, 0);
    }
}

// One image of an icon or cursor file, decoded from its BMP-in-ICO data.
struct IconImage {
    int width = 0;
    int height = 0;
    int bits = 0;
    std::vector<std::uint32_t> colours;  // top row first, 0xFF000000 = transparent
    // Index y * width + x into the top-first list. at() throws when the point is outside.
    std::uint32_t at(int x, int y) const { return colours.at(static_cast<std::size_t>(y * width + x)); }
};

constexpr std::uint32_t kTransparent = 0xFF000000;

// Reads the BITMAPINFOHEADER at offset, then the palette, the colour indices and the 1-bit AND
// mask that follow it. Header mismatches are recorded as failures and decoding goes on. Only a
// depth other than 4 or 8, or data past the end, gives an image with no colours. Rows are turned
// so the result starts at the top, and a set mask bit makes a pixel kTransparent whatever its
// index.
IconImage decodeImage(const Bytes& b, std::size_t offset, std::size_t size) {
    IconImage img;
    EXPECT_EQ(u32(b, offset), 40u) << "BITMAPINFOHEADER";
    img.width = s32(b, offset + 4);
    int doubled = s32(b, offset + 8);
    // The stated height covers the colour rows plus the mask rows, so a 32-pixel image states 64.
    EXPECT_EQ(doubled, img.width * 2) << "height counts colour bits and mask";
    img.height = doubled / 2;
    EXPECT_EQ(u16(b, offset + 12), 1u) << "planes";
    img.bits = static_cast<int>(u16(b, offset + 14));
    EXPECT_EQ(u32(b, offset + 16), 0u) << "BI_RGB";
    // 2^bits palette entries of 4 bytes each: 64 bytes at 4 bits and 1024 at 8.
    std::size_t paletteSize = std::size_t{4} << img.bits;
    // Both parts pad their rows to 32 bits. A 16-pixel row takes 8 bytes at 4 bits and 4 bytes of
    // mask.
    std::size_t xorStride = (static_cast<std::size_t>(img.width) * img.bits + 31) / 32 * 4;
    std::size_t andStride = (static_cast<std::size_t>(img.width) + 31) / 32 * 4;
    std::size_t pal = offset + 40;
    std::size_t xorBits = pal + paletteSize;
    std::size_t andBits = xorBits + xorStride * img.height;
    // A 32-pixel 4-bit image is 40 + 64 + (16 + 4) * 32 = 744 bytes.
    EXPECT_EQ(size, 40 + paletteSize + (xorStride + andStride) * img.height) << "colour bits and AND mask";
    if (andBits + andStride * img.height > b.size() || (img.bits != 4 && img.bits != 8)) {
        ADD_FAILURE() << "image data out of range";
        return img;
    }
    for (int y = 0; y < img.height; ++y) {
        std::size_t row = static_cast<std::size_t>(img.height - 1 - y);
        for (int x = 0; x < img.width; ++x) {
            // Mask bits run from the high bit of each byte, so x = 0 is bit 7.
            bool transparent = b[andBits + row * andStride + x / 8] >> (7 - x % 8) & 1;
            std::size_t index;
            if (img.bits == 4)
                index = b[xorBits + row * xorStride + x / 2] >> (x % 2 ? 0 : 4) & 0xF;
            else
                index = b[xorBits + row * xorStride + x];
            std::size_t p = pal + index * 4;
            img.colours.push_back(transparent ? kTransparent : rgb(b[p + 2], b[p + 1], b[p]));
        }
    }
    return img;
}

TEST(ResourceIcon, HoldsFourImagesInOrderWithMasksAndTheirColours) {
    LOAD_OR_SKIP(b, "app.ico");
    // A 6-byte directory header plus four 16-byte entries.
    ASSERT_GE(b.size(), 6u + 4 * 16);
    EXPECT_EQ(u16(b, 0), 0u);
    EXPECT_EQ(u16(b, 2), 1u) << "icon, not cursor";
    ASSERT_EQ(u16(b, 4), 4u) << "image count";

    struct Expected {
        int size, bits, colourCount;
        std::uint32_t letter;
        std::uint32_t shade;  // 0 when the disc is flat
    };
    const Expected expected[] = {
        {16, 4, 16, 0x800080, 0},
        {16, 8, 0, 0x800080, 0},
        {32, 4, 16, 0xBF00BF, 0xBFBF00},
        {32, 8, 0, 0xCC00CC, 0xCCCC00},
    };
    // Entry i starts at 6 + 16 * i with width, height, colour count and a reserved byte, then
    // planes, bit count, data size and data offset.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("image " + std::to_string(i + 1));
        const Expected& e = expected[i];
        std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
        EXPECT_EQ(b[entry], e.size);
        EXPECT_EQ(b[entry + 1], e.size);
        // The colour count is 16 for the 4-bit images and 0 for the 8-bit ones, as the table
        // expects.
        EXPECT_EQ(b[entry + 2], e.colourCount);
        EXPECT_EQ(u16(b, entry + 4), 1u) << "planes";
        EXPECT_EQ(static_cast<int>(u16(b, entry + 6)), e.bits);
        std::size_t size = u32(b, entry + 8);
        std::size_t offset = u32(b, entry + 12);
        ASSERT_LE(offset + size, b.size());
        IconImage img = decodeImage(b, offset, size);
        EXPECT_EQ(img.width, e.size);
        EXPECT_EQ(img.bits, e.bits);
        // A failed decode has already been reported, and its pixels are not probed.
        if (img.colours.empty()) continue;

        // Middle of the T's cross-bar, the bright part of the disc, a corner
        // of the ground beside the bar.
        int k = e.size / 16;
        // k is 1 for the 16-pixel images and 2 for the 32-pixel ones, so the letter probe is (8,
        // 3) or (16, 6).
        EXPECT_EQ(hex(img.at(8 * k, 3 * k)), hex(e.letter)) << "letter";
        // The top-right pixel must be masked out.
        EXPECT_EQ(hex(img.at(e.size - 1, 0)), hex(kTransparent)) << "ground";
        bool yellow = false, shade = false, black = false, transparent = false, sea = false, land = false;
        for (std::uint32_t c : img.colours) {
            // Each flag needs only one pixel of its colour somewhere in the image.
            yellow |= c == 0xFFFF00;
            shade |= e.shade != 0 && c == e.shade;
            black |= c == 0x000000;
            transparent |= c == kTransparent;
            sea |= (c & 0xFFFF00) == 0 && c != 0;         // blue only
            land |= (c & 0xFF00FF) == 0 && (c & 0xFF00);  // green only
        }
        EXPECT_TRUE(yellow) << "disc";
        EXPECT_TRUE(e.shade == 0 || shade) << "disc shading";
        EXPECT_TRUE(black) << "outline";
        EXPECT_TRUE(transparent) << "mask";
        EXPECT_TRUE(sea && land) << "globe";
    }
}

TEST(ResourceCursor, IsA32PixelBlackAndWhiteHandWithItsHotSpotOnTheFingertip) {
    LOAD_OR_SKIP(b, "hand.cur");
    ASSERT_GE(b.size(), 22u);
    // Type 2 is a cursor, whose entry holds the hot spot where an icon keeps planes and bit count.
    EXPECT_EQ(u16(b, 2), 2u) << "cursor, not icon";
    ASSERT_EQ(u16(b, 4), 1u) << "one image";
    // Width and height bytes of the single entry at offset 6.
    EXPECT_EQ(b[6], 32);
    EXPECT_EQ(b[7], 32);
    EXPECT_EQ(u16(b, 10), 12u) << "hot spot x";
    EXPECT_EQ(u16(b, 12), 1u) << "hot spot y";
    std::size_t size = u32(b, 14);
    std::size_t offset = u32(b, 18);
    ASSERT_LE(offset + size, b.size());
    IconImage img = decodeImage(b, offset, size);
    // Transparency comes from the mask, so the palette only has to hold black and white.
    EXPECT_EQ(img.bits, 4) << "16-colour format";
    ASSERT_EQ(img.width, 32);
    ASSERT_EQ(img.colours.size(), 32u * 32u);

    // An empty bounding box, so the first visible pixel sets all four sides.
    int left = 32, right = -1, top = 32, bottom = -1;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            std::uint32_t c = img.at(x, y);
            if (c == kTransparent) continue;
            EXPECT_TRUE(c == 0x000000 || c == kWhite) << "(" << x << ", " << y << ") is " << hex(c);
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    EXPECT_EQ(left, 5);
    EXPECT_EQ(right, 23);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(bottom, 24);
    // (12, 1) is the hot spot read above, counted from the top row as IconImage stores it.
    EXPECT_NE(img.at(12, 1), kTransparent) << "the hot spot lies on the hand";
    EXPECT_EQ(img.at(12, 0), kTransparent) << "nothing above the fingertip";
    EXPECT_EQ(img.at(12, 3), kWhite) << "the finger is white inside its outline";
}

}  // namespace
