#include "registry/registry_reader.h"

// Placeholder until the reader lands: every value reads as empty.
namespace dravin {
RegistryValue getKeyValue(RegistryFunctions&, std::uint32_t, std::wstring_view, std::wstring_view) { return {}; }
std::int32_t queryValue(RegistryFunctions&, std::uint32_t, std::wstring_view, RegistryValue&) { return -1; }
}  // namespace dravin
