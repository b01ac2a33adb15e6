#pragma once
// The telephone zones the sign-up window offers, and the table that turns a
// zone into the provider's area code and dial-in number.

#include <array>
#include <string_view>
#include <vector>

namespace dravin {

// The zone list's items, in the order the list shows them: by the number their
// digits form, not in text order.
extern const std::array<std::wstring_view, 40> kZoneList;

struct ZoneGroup {
    std::vector<std::wstring_view> zones;  // in test order
    std::wstring_view areaCode;
    std::wstring_view phoneNumber;
};

extern const std::array<ZoneGroup, 10> kZoneTable;

// The group whose codes hold `zone` exactly (same characters, same length).
const ZoneGroup* findZoneGroup(std::wstring_view zone);

}  // namespace dravin
