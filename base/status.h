#pragma once
// The outcome of one call on the platform or on the external component.
// Code 0 is success; any other code is a run-time error number, with a text
// that says what went wrong.

#include <cstdint>
#include <string>
#include <utility>

namespace dravin {

struct Status {
    std::int32_t code = 0;
    std::wstring text;

    bool ok() const { return code == 0; }

    static Status success() { return {}; }
    static Status failure(std::int32_t code, std::wstring text) { return {code, std::move(text)}; }
};

}  // namespace dravin
