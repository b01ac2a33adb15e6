#pragma once
// Readable failures for registry values: the state, and text with its NUL and
// other unprintable characters shown as escapes. In namespace dravin so that
// GoogleTest finds it beside the type.

#include <ostream>

#include "registry/registry_reader.h"

namespace dravin {

inline void PrintTo(const RegistryValue& v, std::ostream* os) {
    if (v.isEmpty()) {
        *os << "empty";
    } else if (v.isNumber()) {
        *os << "number " << v.number();
    } else {
        *os << "text(" << v.text().size() << ") \"";
        for (wchar_t c : v.text()) {
            if (c >= 0x20 && c < 0x7F)
                *os << static_cast<char>(c);
            else
                *os << "\\x" << std::hex << static_cast<unsigned>(c) << std::dec;
        }
        *os << '"';
    }
}

}  // namespace dravin
