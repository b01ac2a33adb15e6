#pragma once
// The dial-up profile handed to the connection wizard: its text, and how it is
// put on disk.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/status.h"

namespace dravin {

inline constexpr std::wstring_view kProfileName = L"\\tamvoreg.isp";

// The provider's service addresses the profile carries.
inline constexpr std::wstring_view kPrimaryNameServer = L"198.51.100.10";
inline constexpr std::wstring_view kSecondaryNameServer = L"198.51.100.11";
inline constexpr std::wstring_view kSignupServer = L"203.0.113.80";

// The 40 lines, each ending in CR LF, in the system's 8-bit code page.
std::string profileText(std::wstring_view areaCode, std::wstring_view phoneNumber);

// The file operations the profile writer needs. Every status that fails
// carries the run-time error number and text to report.
class ProfileFiles {
public:
    using Handle = std::uintptr_t;
    virtual ~ProfileFiles() = default;
    // Fails when an existing file at `path` could not be replaced (read-only,
    // held by another program); succeeds when there is none.
    virtual Status checkReplaceable(const std::wstring& path) = 0;
    // Creates `path` empty for writing, replacing a file of ours left there.
    virtual Status create(const std::wstring& path, Handle& file) = 0;
    virtual Status write(Handle file, std::string_view bytes) = 0;
    // Flushes and closes; the handle is gone whatever the outcome.
    virtual Status close(Handle file) = 0;
    // Puts `from` in place of `to` in one step, replacing `to` whole.
    virtual Status replace(const std::wstring& from, const std::wstring& to) = 0;
    virtual void remove(const std::wstring& path) = 0;
};

// Writes `bytes` as the file at `path` so that the former file stays whole
// until the new one is complete: the new text goes to a file beside it first.
// On failure nothing of ours is left behind and a RunTimeError is raised.
void writeProfile(ProfileFiles& files, const std::wstring& path, std::string_view bytes);

}  // namespace dravin
