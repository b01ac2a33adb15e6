// The registry reader on the real registry: a throwaway key under
// HKEY_CURRENT_USER, written with values of each type and size, read back
// through the advapi32 binding, and removed again whatever the outcome.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/registry_reader.h"
#include "tests/support/registry_print.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using dravin::RegistryValue;

// The binding takes roots and handles as 32-bit numbers rather than HKEY. This value stands for
// HKEY_CURRENT_USER in its calls, where the fixture's key is created.
const std::uint32_t kCurrentUser = dravin::HKEY_CURRENT_USER_ROOT;

// Each test gets a fresh key, created with full rights in SetUp and kept open in key_ for the
// write helpers. TearDown deletes the key with everything under it, so every test starts from an
// empty key.
class RegistryOnSystem : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test programs running side by side from sharing one
        // key.
        path_ = L"Software\\DravinRegistryTest" + std::to_wstring(GetCurrentProcessId());
        // A fatal failure here stops the test body, but TearDown still runs.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                                  nullptr),
                  ERROR_SUCCESS);
    }

    void TearDown() override {
        if (key_) RegCloseKey(key_);
        if (readOnly_) {
            // Give the rights back, or the key could not be removed.
            HKEY sub = nullptr;
            // Only WRITE_DAC is asked for, the one right needed to replace the key's access list.
            if (RegOpenKeyExW(HKEY_CURRENT_USER, (path_ + L"\\ReadOnly").c_str(), 0, WRITE_DAC, &sub) ==
                ERROR_SUCCESS) {
                SECURITY_DESCRIPTOR open{};
                InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION);
                // A present but null access list grants every access, so the tree delete below can
                // open and remove the subkey.
                SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE);
                RegSetKeySecurity(sub, DACL_SECURITY_INFORMATION, &open);
                RegCloseKey(sub);
            }
        }
        EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str()), ERROR_SUCCESS);
        // This second delete must find nothing, which shows that the tree call removed the key
        // itself and not only its contents.
        EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, path_.c_str()), ERROR_FILE_NOT_FOUND);
    }

    // Stores raw bytes with any type and size, so a size the type does not expect, such as a
    // two-byte DWORD, can be written. A failed ASSERT here returns only from this helper.
    void writeW(const wchar_t* name, DWORD type, const void* data, DWORD size) {
        ASSERT_EQ(RegSetValueExW(key_, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS) << name;
    }
    // The view's size counts the embedded NULs of the sv literals, so the stored bytes are exactly
    // the literal's and no terminator is added.
    void writeA(const char* name, DWORD type, std::string_view data) {
        ASSERT_EQ(RegSetValueExA(key_, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS)
            << name;
    }

    // Each wide character is cut to one byte; the name is plain ASCII, so nothing is lost.
    std::string pathBytes() const { return std::string(path_.begin(), path_.end()); }

    std::wstring path_;
    HKEY key_ = nullptr;
    // Set by the read-only test before it changes the subkey's rights, so TearDown restores them
    // even if a later assertion ends the test early.
    bool readOnly_ = false;
};

TEST_F(RegistryOnSystem, ReadsEachTypeAndSize) {
    const DWORD number = 12345678;
    const DWORD allBits = 0xFFFFFFFF;
    // Read little-endian, these two bytes come back as 0x1234.
    const unsigned char twoBytes[] = {0x34, 0x12};
    const unsigned char eightBytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // sizeof counts the terminating NUL: five characters, ten bytes. The read-back text keeps that
    // NUL.
    const wchar_t accented[] = L"caf\u00E8";
    const unsigned long long qword = 1;
    // Texts through the 8-bit function, so the stored bytes are exactly these.
    writeA("Text18", REG_SZ, "abcdefghijklmnopqr\0"sv);
    // Text18 stores eighteen letters and a NUL (19 bytes), this value stores one NUL byte, and
    // NoData stores no bytes at all. The rows expect the NUL kept as a character, and empty text
    // only when nothing was stored.
    writeA("EmptyText", REG_SZ, "\0"sv);
    writeW(L"NoData", REG_SZ, nullptr, 0);
    writeW(L"Accented", REG_SZ, accented, sizeof accented);
    writeW(L"Number", REG_DWORD, &number, sizeof number);
    writeW(L"AllBits", REG_DWORD, &allBits, sizeof allBits);
    writeW(L"TwoBytes", REG_DWORD, twoBytes, sizeof twoBytes);
    // Eight bytes under REG_DWORD are too many for a number; the row expects ERROR_MORE_DATA.
    writeW(L"EightBytes", REG_DWORD, eightBytes, sizeof eightBytes);
    writeA("Expandable", REG_EXPAND_SZ, "%TEMP%\0"sv);
    writeW(L"Binary", REG_BINARY, eightBytes, sizeof eightBytes);
    writeA("List", REG_MULTI_SZ, "a\0b\0\0"sv);
    writeW(L"Qword", REG_QWORD, &qword, sizeof qword);

    // One row per value name, holding queryValue's expected status and the value it should
    // produce. A nullopt also means getKeyValue must return a default RegistryValue.
    struct Row {
        const wchar_t* name;
        std::int32_t status;                   // of queryValue
        std::optional<RegistryValue> written;  // nullopt: value keeps what it held
    };
    // Types other than text and DWORD give -1 and leave the value alone, as an oversized DWORD and
    // a missing name also leave it.
    const Row rows[] = {
        {L"Text18", 0, RegistryValue::text(L"abcdefghijklmnopqr"s + L'\0')},
        {L"EmptyText", 0, RegistryValue::text(std::wstring(1, L'\0'))},
        {L"NoData", 0, RegistryValue::text(L"")},
        {L"Accented", 0, RegistryValue::text(L"caf\u00E8"s + L'\0')},
        {L"Number", 0, RegistryValue::number(12345678)},
        {L"AllBits", 0, RegistryValue::number(-1)},
        {L"TwoBytes", 0, RegistryValue::number(0x1234)},
        {L"EightBytes", ERROR_MORE_DATA, std::nullopt},
        {L"Expandable", -1, std::nullopt},
        {L"Binary", -1, std::nullopt},
        {L"List", -1, std::nullopt},
        {L"Qword", -1, std::nullopt},
        {L"Missing", ERROR_FILE_NOT_FOUND, std::nullopt},
    };

    dravin::RegistryFunctions& registry = dravin::systemRegistry();
    std::uint32_t handle = 0;
    // The binding opens by an 8-bit path and hands back the numeric handle that queryValue takes.
    ASSERT_EQ(registry.RegOpenKeyExA(kCurrentUser, pathBytes().c_str(), 0, KEY_READ, &handle), ERROR_SUCCESS);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name, row.name + wcslen(row.name)));
        // getKeyValue opens the key from root and path on each call, and must yield the default
        // value whenever the read fails, whatever the reason.
        EXPECT_EQ(dravin::getKeyValue(registry, kCurrentUser, path_, row.name), row.written.value_or(RegistryValue()));

        // A known prior value shows whether a failing query leaves its output untouched.
        const RegistryValue before = RegistryValue::text(L"held before");
        RegistryValue value = before;
        EXPECT_EQ(dravin::queryValue(registry, handle, row.name, value), row.status);
        EXPECT_EQ(value, row.written.value_or(before));
    }
    registry.RegCloseKey(handle);
}

TEST_F(RegistryOnSystem, MissingKeyAndHandleZero) {
    dravin::RegistryFunctions& registry = dravin::systemRegistry();
    // A key that does not exist gives the default value, not an error.
    EXPECT_EQ(dravin::getKeyValue(registry, kCurrentUser, path_ + L"\\Absent", L"Value"), RegistryValue());

    RegistryValue value = RegistryValue::number(7);
    // Handle 0 is refused with ERROR_INVALID_HANDLE, and the value keeps its 7.
    EXPECT_EQ(dravin::queryValue(registry, 0, L"Value", value), ERROR_INVALID_HANDLE);
    EXPECT_EQ(value, RegistryValue::number(7));
}

// A key the person may read but not write still gives its value.
TEST_F(RegistryOnSystem, KeyWithReadRightsOnly) {
    // Created under the fixture's key, so TearDown's tree delete also removes it.
    HKEY sub = nullptr;
    ASSERT_EQ(RegCreateKeyExW(key_, L"ReadOnly", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_SUCCESS);
    // sizeof includes the NUL, so nine characters and a NUL are stored; the expected text at the
    // end carries that NUL.
    const char folder[] = "C:\\Common";
    ASSERT_EQ(RegSetValueExA(sub, "Folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), sizeof folder),
              ERROR_SUCCESS);

    // Everyone may read; nobody else is granted anything.
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    // Room for the list header and one allowed entry carrying the Everyone SID.
    std::vector<unsigned char> aclBuffer(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(everyone));
    PACL acl = reinterpret_cast<PACL>(aclBuffer.data());
    ASSERT_TRUE(InitializeAcl(acl, static_cast<DWORD>(aclBuffer.size()), ACL_REVISION));
    // KEY_READ only. With no other entry, no other right is granted to anyone.
    ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, everyone));
    SECURITY_DESCRIPTOR sd{};
    ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE));
    // Set before the rights change, so that if the change takes effect and a later step fails,
    // TearDown still reopens the key for deletion.
    readOnly_ = true;
    ASSERT_EQ(RegSetKeySecurity(sub, DACL_SECURITY_INFORMATION, &sd), ERROR_SUCCESS);
    // Closed first, so the probe below opens the key afresh against the new access list.
    RegCloseKey(sub);
    // AddAccessAllowedAce copied the SID into the list, so the SID can be freed now.
    FreeSid(everyone);

    const std::wstring path = path_ + L"\\ReadOnly";
    HKEY probe = nullptr;
    // Opening for KEY_SET_VALUE shows whether the new rights are enforced.
    const LONG writable = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &probe);
    if (probe) RegCloseKey(probe);
    if (writable == ERROR_SUCCESS) GTEST_SKIP() << "this registry does not enforce the key's rights";
    // Any error other than a plain refusal is a failure.
    ASSERT_EQ(writable, ERROR_ACCESS_DENIED);

    // Passes only if the reader opens the key with rights that KEY_READ covers, since a write
    // right is refused, as the probe showed.
    EXPECT_EQ(dravin::getKeyValue(dravin::systemRegistry(), kCurrentUser, path, L"Folder"),
              RegistryValue::text(L"C:\\Common"s + L'\0'));
}

}  // namespace
