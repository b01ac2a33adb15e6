#pragma once
// Whole numbers as decimal text. The standard library's conversions go
// through the printf family, which would bring its floating-point formatting
// into the program for the sake of one error number. Kept to 32 bits, the
// width of every number shown, so no 64-bit division is linked in either.

#include <cstdint>
#include <string>

namespace dravin {

inline std::wstring decimalText(std::uint32_t magnitude, bool negative = false) {
    wchar_t digits[10];  // 4294967295
    std::size_t start = sizeof digits / sizeof digits[0];
    do {
        digits[--start] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::wstring text;
    if (negative) text += L'-';
    text.append(digits + start, digits + sizeof digits / sizeof digits[0]);
    return text;
}

// The magnitude is taken unsigned, so the most negative value has one too.
inline std::wstring decimalText(std::int32_t value) {
    return value < 0 ? decimalText(0u - static_cast<std::uint32_t>(value), true)
                     : decimalText(static_cast<std::uint32_t>(value));
}

}  // namespace dravin
