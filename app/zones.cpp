/*
 * Holds the zones the sign-up window lists and the ten groups that turn a zone into an area code
 * and a dial-in number. Each of the forty listed zones lies in exactly one group, so the order in
 * which groups are searched never changes which group is found.
 */
#include "app/zones.h"

#include <algorithm>

namespace dravin {

const std::array<std::wstring_view, 40> kZoneList = {
    L"02",  L"03",  L"04",  L"09",  L"010", L"011", L"012", L"013", L"014", L"015",
    L"016", L"019", L"050", L"051", L"052", L"053", L"054", L"055", L"056", L"057",
    L"058", L"059", L"060", L"061", L"063", L"064", L"065", L"067", L"068", L"069",
    L"071", L"080", L"081", L"082", L"083", L"084", L"085", L"086", L"087", L"089",
};

// The dial-in numbers are the provider's dial-in points; two-digit area codes
// go with 7-digit numbers, three-digit ones with 6 digits. Groups 5 and 9
// share one dial-in point.
namespace {
constexpr std::wstring_view kSharedHainautNamur = L"555059";
}

const std::array<ZoneGroup, 10> kZoneTable = {{
    {{L"02"}, L"02", L"5550102"},
    {{L"050", L"051", L"056", L"057", L"058", L"059"}, L"056", L"555021"},
    {{L"03"}, L"03", L"5550103"},
    {{L"09", L"052", L"053", L"054", L"055"}, L"09", L"5550104"},
    {{L"068", L"065", L"069"}, L"065", kSharedHainautNamur},
    {{L"013", L"014", L"015", L"016"}, L"016", L"555061"},
    {{L"060", L"064", L"067", L"071"}, L"071", L"555071"},
    {{L"011", L"012", L"089"}, L"011", L"555081"},
    {{L"010", L"081", L"082", L"083", L"084", L"061", L"063"}, L"081", kSharedHainautNamur},
    {{L"04", L"019", L"085", L"086", L"087", L"080"}, L"04", L"5550110"},
}};

// Walks the groups in table order. For "052", the first three groups fail and the fourth matches.
// Matching is exact, so "52" or an empty text from an unchosen list finds nothing and yields
// nullptr.
const ZoneGroup* findZoneGroup(std::wstring_view zone) {
    for (const ZoneGroup& group : kZoneTable)
        if (std::ranges::find(group.zones, zone) != group.zones.end()) return &group;
    return nullptr;
}

}  // namespace dravin
