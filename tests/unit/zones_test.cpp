/*
 * Checks the zone data from app/zones.h: kZoneList, an ordered list of zone codes, and kZoneTable,
 * whose groups each hold zones, an area code and a phone number, with findZoneGroup looking a zone
 * up by its text. The tests cross-check the list against the table and fix the list's numeric
 * order and each zone's area code. They also count the distinct phone numbers and show that
 * near-miss spellings are not found.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <tuple>

#include "app/zones.h"

namespace dravin {
namespace {

TEST(ZoneTable, EveryListedZoneBelongsToExactlyOneGroupWithNineDigits) {
    std::set<std::wstring_view> seen;
    for (std::wstring_view zone : kZoneList) {
        // insert reports false in .second for a code already in the set, so a zone listed twice
        // fails here.
        EXPECT_TRUE(seen.insert(zone).second) << "listed twice";
        int groups = 0;
        // Matches are counted across every group without stopping at the first, which is what
        // catches a zone filed in two groups.
        for (const ZoneGroup& group : kZoneTable)
            for (std::wstring_view code : group.zones) groups += code == zone;
        EXPECT_EQ(groups, 1);
        const ZoneGroup* group = findZoneGroup(zone);
        ASSERT_NE(group, nullptr);
        // Area code and number together make nine characters; for example, a two-digit area code
        // goes with a seven-digit number.
        EXPECT_EQ(group->areaCode.size() + group->phoneNumber.size(), 9u);
        // npos means no character outside the ten digits was found, so any letter, blank or dash
        // in a number fails.
        EXPECT_EQ(group->phoneNumber.find_first_not_of(L"0123456789"), std::wstring_view::npos);
    }
    std::size_t codes = 0;
    for (const ZoneGroup& group : kZoneTable) codes += group.zones.size();
    // Each listed zone was found in exactly one group, so equal totals leave no table entry
    // outside the list.
    EXPECT_EQ(codes, kZoneList.size()) << "the table holds a zone the list does not";
}

TEST(ZoneTable, ListOrderIsNumericNotTextual) {
    EXPECT_EQ(kZoneList[3], L"09");
    EXPECT_EQ(kZoneList[4], L"010");
    EXPECT_EQ(kZoneList[39], L"089");
    // stoi drops the leading zero, so "09" reads as 9 and must come before "010" read as 10,
    // although text order would put "010" first.
    for (std::size_t i = 1; i < kZoneList.size(); ++i)
        EXPECT_LT(std::stoi(std::wstring(kZoneList[i - 1])), std::stoi(std::wstring(kZoneList[i])));
}

// The whole table, item by item in the list's order: a zone moved to another
// group, or an item moved in the list, shows here.
TEST(ZoneTable, EachListedZoneStoresItsGroupsAreaCode) {
    const struct {
        const wchar_t* zone;
        const wchar_t* areaCode;
    } expected[] = {
        {L"02", L"02"},    {L"03", L"03"},    {L"04", L"04"},    {L"09", L"09"},    {L"010", L"081"},
        {L"011", L"011"},  {L"012", L"011"},  {L"013", L"016"},  {L"014", L"016"},  {L"015", L"016"},
        {L"016", L"016"},  {L"019", L"04"},   {L"050", L"056"},  {L"051", L"056"},  {L"052", L"09"},
        {L"053", L"09"},   {L"054", L"09"},   {L"055", L"09"},   {L"056", L"056"},  {L"057", L"056"},
        {L"058", L"056"},  {L"059", L"056"},  {L"060", L"071"},  {L"061", L"081"},  {L"063", L"081"},
        {L"064", L"071"},  {L"065", L"065"},  {L"067", L"071"},  {L"068", L"065"},  {L"069", L"065"},
        {L"071", L"071"},  {L"080", L"04"},   {L"081", L"081"},  {L"082", L"081"},  {L"083", L"081"},
        {L"084", L"081"},  {L"085", L"04"},   {L"086", L"04"},   {L"087", L"04"},   {L"089", L"011"},
    };
    // Fails the build, not the run, when the list gains or loses a zone without this table
    // following.
    static_assert(std::size(expected) == std::tuple_size_v<decltype(kZoneList)>);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = expected[i];
        // The message counts items from one, matching how the table above is read.
        EXPECT_EQ(kZoneList[i], e.zone) << "item " << i + 1;
        const ZoneGroup* group = findZoneGroup(e.zone);
        ASSERT_NE(group, nullptr) << e.zone;
        EXPECT_EQ(group->areaCode, e.areaCode) << e.zone;
    }
}

TEST(ZoneTable, NineDistinctNumbersWithGroupsFiveAndNineSharingOne) {
    std::set<std::wstring_view> numbers;
    for (const ZoneGroup& group : kZoneTable) numbers.insert(group.phoneNumber);
    EXPECT_EQ(numbers.size(), 9u);
    // Zone 069 has area code 065 and zone 081 has 081, yet the two groups share one phone number,
    // which is why the count is nine.
    EXPECT_EQ(findZoneGroup(L"069")->phoneNumber, findZoneGroup(L"081")->phoneNumber);
    EXPECT_NE(findZoneGroup(L"069")->areaCode, findZoneGroup(L"081")->areaCode);
}

TEST(ZoneTable, ComparesExactText) {
    // Blanks on either side, too few or too many digits and full-width digits all miss, so the
    // lookup neither trims nor normalises the text.
    for (const wchar_t* zone : {L"", L"2", L"51", L"0510", L" 02", L"02 ", L"００"})
        EXPECT_EQ(findZoneGroup(zone), nullptr) << zone;
}

}  // namespace
}  // namespace dravin
