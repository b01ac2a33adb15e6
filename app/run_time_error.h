#pragma once
// A failed call on an object or the platform. Nothing below the program's top
// level catches it: the top level shows its number and text and ends.

#include <cstdint>
#include <string>

#include "base/status.h"

namespace dravin {

struct RunTimeError {
    std::int32_t number;
    std::wstring text;
};

// Tests a status at once, as every call on an object is tested.
inline void must(const Status& status) {
    if (!status.ok()) throw RunTimeError{status.code, status.text};
}

}  // namespace dravin
