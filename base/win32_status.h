#pragma once
// A failed Win32 call as a status: the system's error code and message.

#include <string_view>

#include "base/status.h"

namespace dravin {

// Reads GetLastError() at once; `what` says what the program was doing.
Status lastErrorStatus(std::wstring_view what);
Status errorStatus(unsigned long code, std::wstring_view what);

}  // namespace dravin
