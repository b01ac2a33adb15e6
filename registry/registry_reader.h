#pragma once
// Reads one text or number value of a registry key.

#include <cstdint>
#include <string_view>

#include "registry/registry_value.h"

namespace dravin {

// The three registry functions the reader calls, shaped like advapi32's 8-bit
// ones: 32-bit handles and statuses, 8-bit text. The Windows build binds the
// real functions; tests bind a registry of their own.
class RegistryFunctions {
public:
    virtual ~RegistryFunctions() = default;
    virtual std::int32_t RegOpenKeyExA(std::uint32_t hKey, const char* subKey, std::uint32_t options,
                                       std::uint32_t samDesired, std::uint32_t* result) = 0;
    virtual std::int32_t RegQueryValueExA(std::uint32_t hKey, const char* valueName, std::uint32_t* reserved,
                                          std::uint32_t* type, unsigned char* data, std::uint32_t* dataSize) = 0;
    virtual std::int32_t RegCloseKey(std::uint32_t hKey) = 0;
};

inline constexpr std::uint32_t HKEY_CURRENT_USER_ROOT = 0x80000001u;
inline constexpr std::uint32_t HKEY_LOCAL_MACHINE_ROOT = 0x80000002u;

// Opens keyPath below root, reads valueName and closes the key. Never fails:
// whatever goes wrong gives the empty value.
RegistryValue getKeyValue(RegistryFunctions& registry, std::uint32_t root, std::wstring_view keyPath,
                          std::wstring_view valueName);

// Reads valueName of the open key hKey into value; returns 0 or the failure.
std::int32_t queryValue(RegistryFunctions& registry, std::uint32_t hKey, std::wstring_view valueName,
                        RegistryValue& value);

#ifdef _WIN32
// The real advapi32 functions.
RegistryFunctions& systemRegistry();
#endif

}  // namespace dravin
