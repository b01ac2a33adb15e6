#include <windows.h>

#include <cstdint>

#include "registry/registry_reader.h"

namespace dravin {
namespace {

// The reader keeps handles in 32 bits, which holds an HKEY only in a 32-bit
// program.
static_assert(sizeof(HKEY) == sizeof(std::uint32_t), "the reader's handles are 32-bit");

HKEY toHandle(std::uint32_t h) { return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(h)); }
std::uint32_t fromHandle(HKEY h) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(h)); }

// DWORD is unsigned long here, not the reader's std::uint32_t, so the in-out
// arguments go through locals of the system's own type.
class Win32Registry final : public RegistryFunctions {
public:
    std::int32_t RegOpenKeyExA(std::uint32_t hKey, const char* subKey, std::uint32_t options,
                               std::uint32_t samDesired, std::uint32_t* result) override {
        HKEY opened = toHandle(*result);
        const LONG status = ::RegOpenKeyExA(toHandle(hKey), subKey, options, samDesired, &opened);
        *result = fromHandle(opened);
        return status;
    }

    std::int32_t RegQueryValueExA(std::uint32_t hKey, const char* valueName, std::uint32_t* reserved,
                                  std::uint32_t* type, unsigned char* data, std::uint32_t* dataSize) override {
        DWORD reservedValue = reserved ? *reserved : 0;
        DWORD typeValue = type ? *type : 0;
        DWORD sizeValue = dataSize ? *dataSize : 0;
        const LONG status = ::RegQueryValueExA(toHandle(hKey), valueName, reserved ? &reservedValue : nullptr,
                                               type ? &typeValue : nullptr, data, dataSize ? &sizeValue : nullptr);
        if (type) *type = typeValue;
        if (dataSize) *dataSize = sizeValue;
        return status;
    }

    std::int32_t RegCloseKey(std::uint32_t hKey) override { return ::RegCloseKey(toHandle(hKey)); }
};

// Made before the program starts, so no first call has to be guarded.
constinit Win32Registry registry;

}  // namespace

RegistryFunctions& systemRegistry() { return registry; }

}  // namespace dravin
