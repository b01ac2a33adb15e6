// The registry reader against a registry of the test's own: one that can fail
// each call, change a value between the two queries and store any type and
// size, so that every outcome of the two-query read can be produced.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "registry/registry_reader.h"
#include "tests/support/registry_print.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using dravin::RegistryValue;

// Status codes carrying the values of the matching Win32 errors, as the fake returns them and as
// the reader is expected to pass them on.
constexpr std::int32_t kFileNotFound = 2;
constexpr std::int32_t kAccessDenied = 5;
constexpr std::int32_t kInvalidHandle = 6;
constexpr std::int32_t kNotEnoughMemory = 8;
constexpr std::int32_t kMoreData = 234;
// The exact access mask, KEY_READ's value, that every open made by the reader must request.
constexpr std::uint32_t kKeyRead = 0x20019;
// A writeProtected key refuses an open whose requested access has any of these bits.
constexpr std::uint32_t kWriteRights = 0x2 | 0x4 | 0x20;  // set value, create subkey, create link

constexpr std::uint32_t kRoot = dravin::HKEY_CURRENT_USER_ROOT;
// Key path and value name hold characters above 127, so every case also shows
// that both reach the registry in the 8-bit code page.
constexpr std::wstring_view kKeyPath = L"Software\\Dravin\\Pr\u00E9f\u00E9rences";
// The same path and name as the wide strings, one byte per character with each é as 0xE9. Every
// open and query is compared against these byte forms.
constexpr std::string_view kKeyBytes = "Software\\Dravin\\Pr\xE9" "f\xE9rences";
constexpr std::wstring_view kValueName = L"Cl\u00E9";
constexpr std::string_view kValueBytes = "Cl\xE9";

// Copies the bytes with embedded NULs, which the sv literals keep because they carry an explicit
// length.
std::vector<unsigned char> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A registry held in maps that records every call the reader makes, and can be told to fail an
// open, fail or throw on a chosen query, or change the stored value between queries.
class FakeRegistry final : public dravin::RegistryFunctions {
public:
    struct Stored {
        std::uint32_t type;
        std::vector<unsigned char> data;
    };
    struct Key {
        std::map<std::string, Stored> values;
        bool writeProtected = false;  // opens only without write rights
    };
    struct Open {
        std::uint32_t root;
        std::string path;
        std::uint32_t options;
        std::uint32_t sam;
    };
    struct Query {
        std::uint32_t handle;
        std::string name;
        bool withData;
        std::uint32_t sizeIn;
    };

    // Keys by their byte path. Only an open with root kRoot can find them.
    std::map<std::string, Key> keys;  // below kRoot

    // Failures on demand.
    std::int32_t openError = 0;          // every open fails with this code
    // Query numbers count every RegQueryValueExA call on this fake, so 2 is the second query of a
    // read.
    std::map<int, std::int32_t> queryErrors;  // by query number, from 1
    int throwOnQuery = 0;                // this query runs out of memory
    // Runs right after the first query has answered, so only the reader's second query sees the
    // change.
    std::function<void(FakeRegistry&)> afterFirstQuery;  // runs once

    // What the reader asked.
    std::vector<Open> opens;
    std::vector<std::uint32_t> closes;
    std::vector<Query> queries;

    // Stores under the fixed key path and value name, creating the key if needed and replacing any
    // earlier value.
    void set(std::uint32_t type, std::vector<unsigned char> data) {
        keys[std::string(kKeyBytes)].values[std::string(kValueBytes)] = {type, std::move(data)};
    }

    // True when every handle the fake handed out has been closed again.
    bool allClosed() const { return open_.empty(); }

    std::int32_t RegOpenKeyExA(std::uint32_t root, const char* subKey, std::uint32_t options, std::uint32_t sam,
                               std::uint32_t* result) override {
        // Recorded before any failure, so tests can check what was asked even when the open fails.
        opens.push_back({root, subKey, options, sam});
        if (openError) return openError;
        auto it = keys.find(subKey);
        if (root != kRoot || it == keys.end()) return kFileNotFound;
        if (it->second.writeProtected && (sam & kWriteRights)) return kAccessDenied;
        *result = nextHandle_++;
        open_[*result] = subKey;
        return 0;
    }

    std::int32_t RegQueryValueExA(std::uint32_t hKey, const char* valueName, std::uint32_t* reserved,
                                  std::uint32_t* type, unsigned char* data, std::uint32_t* size) override {
        // Records whether a buffer came and the size offered before answering. The tests require
        // the first query to offer neither.
        queries.push_back({hKey, valueName, data != nullptr, *size});
        const int number = static_cast<int>(queries.size());
        // The real answer runs first. An injected error or throw therefore comes after type, size
        // and perhaps data were already written.
        std::int32_t status = answer(hKey, valueName, reserved, type, data, size);
        if (number == throwOnQuery) throw std::bad_alloc();
        if (auto e = queryErrors.find(number); e != queryErrors.end()) status = e->second;
        // Number 1 only, so the change happens once, between the reader's two queries.
        if (number == 1 && afterFirstQuery) afterFirstQuery(*this);
        return status;
    }

    std::int32_t RegCloseKey(std::uint32_t hKey) override {
        closes.push_back(hKey);
        // Closing an unknown or already closed handle answers kInvalidHandle and leaves allClosed
        // unchanged. The closes list still shows the call.
        return open_.erase(hKey) ? 0 : kInvalidHandle;
    }

private:
    // As the system answers: the size needed when there is no or too little
    // room, and never a byte beyond the room offered.
    std::int32_t answer(std::uint32_t hKey, const char* valueName, std::uint32_t* reserved, std::uint32_t* type,
                        unsigned char* data, std::uint32_t* size) {
        // A reserved pointer that is not null is refused, as the system refuses it.
        if (reserved) return 87;  // ERROR_INVALID_PARAMETER
        auto h = open_.find(hKey);
        if (h == open_.end()) return kInvalidHandle;
        const Key& key = keys[h->second];
        auto v = key.values.find(valueName);
        if (v == key.values.end()) return kFileNotFound;
        *type = v->second.type;
        // The needed size is the stored byte count. With no buffer only type and size are
        // reported, which is what the reader's first query asks.
        const auto needed = static_cast<std::uint32_t>(v->second.data.size());
        // Too small a buffer gets the needed size and kMoreData, with no byte copied. Offering 4
        // bytes for 9 stored sets size to 9.
        if (data && *size < needed) {
            *size = needed;
            return kMoreData;
        }
        if (data) std::copy(v->second.data.begin(), v->second.data.end(), data);
        *size = needed;
        return 0;
    }

    // Open handles mapped to the key path they opened.
    std::map<std::uint32_t, std::string> open_;
    std::uint32_t nextHandle_ = 0x1000;
};

// One outcome, run through both getKeyValue and queryValue.
struct Case {
    const char* name;
    std::function<void(FakeRegistry&)> arrange;
    std::int32_t status;                    // of queryValue
    // getKeyValue's result is this value when set, and an empty RegistryValue otherwise.
    std::optional<RegistryValue> written;   // nullopt: value keeps what it held
    // A count of 1 means the read stopped after learning type and size.
    int queries;                            // calls of RegQueryValueExA
};

// An arrange step that only stores one value of the given type and bytes.
std::function<void(FakeRegistry&)> stored(std::uint32_t type, std::string_view data) {
    return [=](FakeRegistry& r) { r.set(type, bytes(data)); };
}

RegistryValue text(std::wstring t) { return RegistryValue::text(std::move(t)); }
RegistryValue number(std::int32_t n) { return RegistryValue::number(n); }

// When the open fails, the reader still queries and closes handle 0, which the fake answers with
// kInvalidHandle. Status -1 marks stored types other than 1 and 4, which stop after the first
// query. Numbers are read little-endian: 4E 61 BC 00 is 0x00BC614E = 12345678, and the two bytes
// 34 12 give 0x1234.
const Case kCases[] = {
    {"missing key", [](FakeRegistry&) {}, kInvalidHandle, std::nullopt, 1},
    {"key that fails to open (handle stays 0)",
     [](FakeRegistry& r) {
         // Text is stored with its terminating NUL, as the system stores it.
         r.set(1, bytes("x\0"sv));
         r.openError = kAccessDenied;
     },
     kInvalidHandle, std::nullopt, 1},
    {"key the person may read but not write",
     [](FakeRegistry& r) {
         r.set(1, bytes("C:\\Common\0"sv));
         // Only one key exists, so begin() is the reader's key. The open still succeeds because
         // the reader asks for read rights only.
         r.keys.begin()->second.writeProtected = true;
     },
     0, text(L"C:\\Common"s + L'\0'), 2},
    {"missing value",
     [](FakeRegistry& r) { r.keys[std::string(kKeyBytes)].values["Other"] = {1, bytes("x\0"sv)}; },
     kFileNotFound, std::nullopt, 1},
    {"type 2, expandable text", stored(2, "%TEMP%\0"sv), -1, std::nullopt, 1},
    {"type 3, binary", stored(3, "\x01\x02\x03\x04"sv), -1, std::nullopt, 1},
    {"type 7, list of texts", stored(7, "a\0b\0\0"sv), -1, std::nullopt, 1},
    {"type 11, 64-bit number", stored(11, "\x01\0\0\0\0\0\0\0"sv), -1, std::nullopt, 1},
    {"18 characters stored with their NUL", stored(1, "abcdefghijklmnopqr\0"sv), 0,
     text(L"abcdefghijklmnopqr"s + L'\0'), 2},
    {"empty text stored with its NUL", stored(1, "\0"sv), 0, text(std::wstring(1, L'\0')), 2},
    {"text stored with no data", stored(1, ""sv), 0, text(L""), 2},
    {"code-page character above 127", stored(1, "caf\xE8\0"sv), 0, text(L"caf\u00E8"s + L'\0'), 2},
    {"number, little-endian", stored(4, "\x4E\x61\xBC\x00"sv), 0, number(12345678), 2},
    {"number with all bits set", stored(4, "\xFF\xFF\xFF\xFF"sv), 0, number(-1), 2},
    {"number in two bytes", stored(4, "\x34\x12"sv), 0, number(0x1234), 2},
    {"number in more than four bytes", stored(4, "\x01\x02\x03\x04\x05\x06\x07\x08"sv), kMoreData, std::nullopt,
     2},
    {"text that grows between the queries",
     [](FakeRegistry& r) {
         r.set(1, bytes("abc\0"sv));
         // The value grows from 4 to 9 bytes after the reader sized its buffer, so the second
         // query gets kMoreData and the value is emptied.
         r.afterFirstQuery = [](FakeRegistry& r) { r.set(1, bytes("abcdefgh\0"sv)); };
     },
     kMoreData, RegistryValue(), 2},
    {"text that shrinks between the queries",
     [](FakeRegistry& r) {
         r.set(1, bytes("abcdefgh\0"sv));
         // The value shrinks from 9 to 4 bytes, so the larger buffer still fits and the shorter
         // text comes back.
         r.afterFirstQuery = [](FakeRegistry& r) { r.set(1, bytes("abc\0"sv)); };
     },
     0, text(L"abc"s + L'\0'), 2},
    {"text whose second query fails",
     [](FakeRegistry& r) {
         r.set(1, bytes("abc\0"sv));
         // Only the second query fails. Text that failed there empties the value rather than
         // keeping it.
         r.queryErrors[2] = kAccessDenied;
     },
     kAccessDenied, RegistryValue(), 2},
    {"number that grows between the queries",
     [](FakeRegistry& r) {
         r.set(4, bytes("\x01\0\0\0"sv));
         // A number that grows to 8 bytes fails with kMoreData. Unlike text, the held value is
         // kept.
         r.afterFirstQuery = [](FakeRegistry& r) { r.set(4, bytes("\x02\0\0\0\0\0\0\0"sv)); };
     },
     kMoreData, std::nullopt, 2},
    {"number removed between the queries",
     [](FakeRegistry& r) {
         r.set(4, bytes("\x01\0\0\0"sv));
         // Clears every value of the only key, so the second query finds nothing.
         r.afterFirstQuery = [](FakeRegistry& r) { r.keys.begin()->second.values.clear(); };
     },
     kFileNotFound, std::nullopt, 2},
};

// Lets GoogleTest show a case by its name rather than its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class RegistryReaderCases : public ::testing::TestWithParam<Case> {};

// getKeyValue: the value, the open for reading only, the close in every
// outcome, and the second query only for texts and numbers.
TEST_P(RegistryReaderCases, GetKeyValue) {
    const Case& c = GetParam();
    FakeRegistry registry;
    c.arrange(registry);

    // getKeyValue opens, queries and closes by itself, so the fake's records are checked
    // afterwards.
    const RegistryValue result = dravin::getKeyValue(registry, kRoot, kKeyPath, kValueName);

    // Where queryValue keeps the value, getKeyValue is expected to give an empty one.
    EXPECT_EQ(result, c.written.value_or(RegistryValue()));
    ASSERT_EQ(registry.opens.size(), 1u);
    EXPECT_EQ(registry.opens[0].root, kRoot);
    EXPECT_EQ(registry.opens[0].path, kKeyBytes);
    EXPECT_EQ(registry.opens[0].options, 0u);
    // Read access only, so a key open for reading but closed to writing can still be read.
    EXPECT_EQ(registry.opens[0].sam, kKeyRead);
    ASSERT_EQ(static_cast<int>(registry.queries.size()), c.queries);
    // The handle of the first query, 0 when the open failed. Every query and the single close must
    // use it.
    const std::uint32_t handle = registry.queries[0].handle;
    for (const auto& q : registry.queries) {
        EXPECT_EQ(q.handle, handle);
        EXPECT_EQ(q.name, kValueBytes);
    }
    // The first query only learns type and size: it passes no buffer and a size of 0.
    EXPECT_FALSE(registry.queries[0].withData);
    EXPECT_EQ(registry.queries[0].sizeIn, 0u);
    EXPECT_EQ(registry.closes, std::vector<std::uint32_t>{handle});
    EXPECT_TRUE(registry.allClosed());
}

// queryValue on the handle an open gives (0 when it fails): its status, and
// whether value was written or kept what it held.
TEST_P(RegistryReaderCases, QueryValue) {
    const Case& c = GetParam();
    FakeRegistry registry;
    c.arrange(registry);
    std::uint32_t handle = 0;
    // The test opens the key itself. If the open fails, handle stays 0 and queryValue receives
    // that.
    registry.RegOpenKeyExA(kRoot, std::string(kKeyBytes).c_str(), 0, kKeyRead, &handle);
    // A value unlike any expected result, so a kept value can be told apart from a written one.
    const RegistryValue before = RegistryValue::text(L"held before");
    RegistryValue value = before;

    EXPECT_EQ(dravin::queryValue(registry, handle, kValueName, value), c.status);
    EXPECT_EQ(value, c.written.value_or(before));
    EXPECT_EQ(static_cast<int>(registry.queries.size()), c.queries);
}

// Test names come from case names with every character that is not a letter or digit made '_',
// since GoogleTest accepts only such names.
INSTANTIATE_TEST_SUITE_P(Values, RegistryReaderCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A failure inside the read must not pass for a value read: a non-zero status
// and the value as it was.
TEST(RegistryReaderMemory, FailureWhileReadingGivesNotEnoughMemory) {
    struct Row {
        const char* name;
        std::uint32_t type;
        std::string_view data;
        int throwOnQuery;
    };
    // Each row makes one query throw std::bad_alloc. queryValue must report kNotEnoughMemory and
    // leave the number 42 in place.
    const Row rows[] = {
        {"first query", 1, "abc\0"sv, 1},
        {"second query of a text", 1, "abc\0"sv, 2},
        {"second query of a number", 4, "\x01\0\0\0"sv, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeRegistry registry;
        registry.set(row.type, bytes(row.data));
        registry.throwOnQuery = row.throwOnQuery;
        std::uint32_t handle = 0;
        // Handle from a real open of the fake, so queryValue reaches the query that throws.
        registry.RegOpenKeyExA(kRoot, std::string(kKeyBytes).c_str(), 0, kKeyRead, &handle);
        RegistryValue value = RegistryValue::number(42);

        EXPECT_EQ(dravin::queryValue(registry, handle, kValueName, value), kNotEnoughMemory);
        EXPECT_EQ(value, RegistryValue::number(42));
    }
}

// A size no buffer of a 32-bit program can hold. A 64-bit host would really
// try to allocate it, so the case runs only where it must fail.
TEST(RegistryReaderMemory, TextTooLargeForMemory) {
    // A 64-bit host could really allocate a buffer of 0xFFFFFFFF bytes, so only 32-bit builds run
    // the case.
    if (sizeof(void*) > 4) GTEST_SKIP() << "only a 32-bit program cannot hold the buffer";
    class Huge final : public dravin::RegistryFunctions {
    public:
        int queries = 0;
        // Every open succeeds with handle 1, and every query claims a type-1 text of 0xFFFFFFFF
        // bytes.
        std::int32_t RegOpenKeyExA(std::uint32_t, const char*, std::uint32_t, std::uint32_t,
                                   std::uint32_t* result) override {
            *result = 1;
            return 0;
        }
        std::int32_t RegQueryValueExA(std::uint32_t, const char*, std::uint32_t*, std::uint32_t* type,
                                      unsigned char*, std::uint32_t* size) override {
            ++queries;
            *type = 1;
            *size = 0xFFFFFFFFu;
            return 0;
        }
        std::int32_t RegCloseKey(std::uint32_t) override { return 0; }
    } registry;
    RegistryValue value = RegistryValue::text(L"kept");

    EXPECT_EQ(dravin::queryValue(registry, 1, kValueName, value), kNotEnoughMemory);
    EXPECT_EQ(value, RegistryValue::text(L"kept"));
    // Only the sizing query ran, because the buffer could not be made for a second.
    EXPECT_EQ(registry.queries, 1);
    // getKeyValue turns the same failure into an empty value.
    EXPECT_EQ(dravin::getKeyValue(registry, kRoot, kKeyPath, kValueName), RegistryValue());
}

}  // namespace
