#include "registry/registry_reader.h"

#include <algorithm>
#include <string>

#include "base/codepage.h"

namespace dravin {
namespace {

// Read rights only (KEY_READ). Asking for more would make the open fail on
// keys the person may read but not write, such as the all-users shell folders
// on a locked-down machine, and their values would read as empty.
constexpr std::uint32_t kKeyRead = 0x20019;

constexpr std::uint32_t kTypeText = 1;    // REG_SZ
constexpr std::uint32_t kTypeNumber = 4;  // REG_DWORD

constexpr std::int32_t kOtherType = -1;
constexpr std::int32_t kNotEnoughMemory = 8;  // ERROR_NOT_ENOUGH_MEMORY

}  // namespace

RegistryValue getKeyValue(RegistryFunctions& registry, std::uint32_t root, std::wstring_view keyPath,
                          std::wstring_view valueName) {
    std::uint32_t handle = 0;
    RegistryValue local;
    const std::string path = toCodePage(keyPath);
    // The open's result needs no test: a failed open leaves the handle 0, the
    // query on it fails and the value stays empty. The close on 0 is harmless.
    registry.RegOpenKeyExA(root, path.c_str(), 0, kKeyRead, &handle);
    queryValue(registry, handle, valueName, local);
    RegistryValue result = local;
    registry.RegCloseKey(handle);
    return result;
}

std::int32_t queryValue(RegistryFunctions& registry, std::uint32_t hKey, std::wstring_view valueName,
                        RegistryValue& value) {
    std::int32_t status = 0;
    unsigned char number[4] = {};
    try {
        const std::string name = toCodePage(valueName);
        std::uint32_t type = 0;
        std::uint32_t size = 0;
        status = registry.RegQueryValueExA(hKey, name.c_str(), nullptr, &type, nullptr, &size);
        if (status != 0) return status;

        switch (type) {
        case kTypeText: {
            // NUL characters are one NUL byte each in any code page, so the
            // buffer is made as bytes straight away.
            std::string buffer(size, '\0');
            status = registry.RegQueryValueExA(hKey, name.c_str(), nullptr, &type,
                                               reinterpret_cast<unsigned char*>(buffer.data()), &size);
            if (status == 0) {
                // The second query may report fewer bytes than the first (the
                // value shrank, or the first size was an estimate); what it
                // reported is the text, NUL included when stored with one.
                std::wstring text = fromCodePage(buffer);
                if (size < text.size()) text.resize(size);
                value = RegistryValue::text(std::move(text));
            } else {
                value = RegistryValue();
            }
            break;
        }
        case kTypeNumber: {
            // Never offer more room than the number has: data longer than four
            // bytes then fails the query (ERROR_MORE_DATA) rather than being
            // cut to a number it is not.
            std::uint32_t numberSize = std::min<std::uint32_t>(size, sizeof number);
            status = registry.RegQueryValueExA(hKey, name.c_str(), nullptr, &type, number, &numberSize);
            if (status == 0) {
                // Stored little-endian; shorter data leaves the high bytes 0.
                const std::uint32_t bits = std::uint32_t{number[0]} | std::uint32_t{number[1]} << 8 |
                                           std::uint32_t{number[2]} << 16 | std::uint32_t{number[3]} << 24;
                value = RegistryValue::number(static_cast<std::int32_t>(bits));
            }
            break;
        }
        default:
            status = kOtherType;
            break;
        }
    } catch (...) {
        // In practice only memory runs out here (the buffer, the text or a
        // conversion). The caller must not take that for a value read.
        return kNotEnoughMemory;
    }
    return status;
}

}  // namespace dravin
