#include "base/codepage.h"

#include <array>

namespace dravin {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five bytes that it
// leaves unassigned map to the control character of the same value, as
// Windows' own conversion does.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

wchar_t toWide(unsigned char b) {
    if (b >= 0x80 && b < 0xA0) return static_cast<wchar_t>(kHigh[b - 0x80]);
    return static_cast<wchar_t>(b);
}

char toByte(wchar_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (static_cast<wchar_t>(kHigh[i]) == c) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

std::string toCodePage(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) out.push_back(toByte(c));
    return out;
}

std::wstring fromCodePage(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (char b : bytes) out.push_back(toWide(static_cast<unsigned char>(b)));
    return out;
}

}  // namespace dravin
