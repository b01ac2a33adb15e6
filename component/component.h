#pragma once
// The external component the sign-up program uses for its folder, the user's
// name and its file operations. Every call gives a status; a call that fails
// gives a non-zero code and a text that says why.

#include <cstdint>
#include <memory>
#include <string>

#include "base/status.h"

namespace dravin {

class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    // An existing folder that may receive the profile, without a trailing separator.
    virtual Status TargetFolder(std::wstring& folder) = 0;
    // The name of the signed-in user.
    virtual Status UserName(std::wstring& name) = 0;
};

class FileTool {
public:
    virtual ~FileTool() = default;
    // Keeps a file or program path for the calls below, until the next Path.
    virtual Status Path(const std::wstring& path) = 0;
    virtual Status Exists(bool& exists) = 0;
    virtual Status Delete() = 0;
    // Starts the program at Path with `arguments` as its command-line argument
    // (quoted as one argument). A bare program name is looked up as the shell
    // does (its App Paths registration, then the folders of PATH), never in
    // the working folder. `directory` is its working folder (empty: ours),
    // `showCommand` how its first window shows (1: normal), `verb` and `flags`
    // are reserved and passed empty. `result` is 0 when it started; a program
    // that cannot be started at all fails the call.
    virtual Status Run(const std::wstring& arguments, const std::wstring& directory, std::int32_t showCommand,
                       const std::wstring& verb, std::int32_t flags, std::int32_t& result) = 0;
    // Returns once the program that Run started on this instance has ended.
    virtual Status WaitForExit() = 0;
};

class Component {
public:
    virtual ~Component() = default;
    virtual Status createSystemInfo(std::unique_ptr<SystemInfo>& instance) = 0;
    virtual Status createFileTool(std::unique_ptr<FileTool>& instance) = 0;
};

#ifdef _WIN32
std::unique_ptr<Component> makeWin32Component();
#endif

}  // namespace dravin
