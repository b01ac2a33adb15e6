/*
 * Turns a Win32 error code into a Status that carries the code and a text of the form "what:
 * system message".
 */
#include "base/win32_status.h"

#include <windows.h>

#include <string>

#include "base/decimal.h"

namespace dravin {

Status errorStatus(unsigned long code, std::wstring_view what) {
    if (code == 0) code = ERROR_GEN_FAILURE;  // a failure must never read as success
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    // When the system has no message for the code, the number itself stands in, for example "error
    // 1234".
    std::wstring reason = length ? std::wstring(message, length) : L"error " + decimalText(static_cast<std::uint32_t>(code));
    if (message) LocalFree(message);
    // System messages end in a line break, and trimming it keeps the joined text on one line.
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' '))
        reason.pop_back();
    return Status::failure(static_cast<std::int32_t>(code), std::wstring(what) + L": " + reason);
}

Status lastErrorStatus(std::wstring_view what) { return errorStatus(GetLastError(), what); }

}  // namespace dravin
