// Error numbers as text, without the printf family.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/decimal.h"

namespace dravin {
namespace {

// The extremes check that the sign and every digit come out whole, including the most negative
// int32, which has no positive counterpart.
TEST(DecimalText, SignedNumbersAtTheEdgesOfTheirRange) {
    const struct {
        std::int32_t value;
        const wchar_t* text;
    } cases[] = {
        {0, L"0"},
        {7, L"7"},
        {10, L"10"},
        {480, L"480"},
        {std::numeric_limits<std::int32_t>::max(), L"2147483647"},
        {-1, L"-1"},
        {-2147024891, L"-2147024891"},  // a failure code read as signed
        {std::numeric_limits<std::int32_t>::min(), L"-2147483648"},
    };
    // Streaming the value names the failing case in GoogleTest's output.
    for (const auto& c : cases) EXPECT_EQ(decimalText(c.value), c.text) << c.value;
}

// The unsigned overload must print values beyond the int32 range without a sign, using up to ten
// digits.
TEST(DecimalText, UnsignedNumbersUseAllTenDigits) {
    EXPECT_EQ(decimalText(std::uint32_t{0}), L"0");
    EXPECT_EQ(decimalText(std::uint32_t{1000000000}), L"1000000000");
    EXPECT_EQ(decimalText(std::numeric_limits<std::uint32_t>::max()), L"4294967295");
}

}  // namespace
}  // namespace dravin
