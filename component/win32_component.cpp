// The component on Win32: the user's temporary folder and name, file tests,
// and starting and waiting for the connection wizard's program.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/win32_status.h"
#include "component/component.h"

namespace dravin {

namespace {

bool isFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool hasFolder(std::wstring_view name) { return name.find_first_of(L"\\/:") != std::wstring_view::npos; }

bool isAbsolute(std::wstring_view folder) {
    return (folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/')) ||
           (folder.size() >= 2 && folder[0] == L'\\' && folder[1] == L'\\');
}

std::wstring unquoted(std::wstring text) {
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') text = text.substr(1, text.size() - 2);
    return text;
}

// The program's registration under App Paths, as the shell looks it up.
bool appPathsProgram(const std::wstring& name, std::wstring& program) {
    const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + name;
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) continue;
        DWORD type = 0;
        DWORD bytes = 0;
        std::vector<wchar_t> value;
        LONG read = RegQueryValueExW(opened, nullptr, nullptr, &type, nullptr, &bytes);
        if (read == ERROR_SUCCESS) {
            value.resize(bytes / sizeof(wchar_t) + 1);
            read = RegQueryValueExW(opened, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes);
        }
        RegCloseKey(opened);
        if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
        value.back() = L'\0';  // a stored text need not end in its NUL
        std::wstring text = value.data();
        if (type == REG_EXPAND_SZ) {
            const DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
            std::vector<wchar_t> expanded(size + 1);
            if (size == 0 || !ExpandEnvironmentStringsW(text.c_str(), expanded.data(), size + 1)) continue;
            text = expanded.data();
        }
        text = unquoted(text);
        if (text.empty()) continue;
        program = text;
        return true;
    }
    return false;
}

// The folders of PATH only. Searching with SearchPathW's defaults would look in
// the current folder first, where anyone can drop a program of that name; a
// relative PATH entry ("." or empty) would do the same, so those are skipped.
bool searchPathProgram(const std::wstring& name, std::wstring& program) {
    const DWORD size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (size == 0) return false;
    std::wstring path(size, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), size));

    const std::wstring_view base(name);
    const std::size_t dot = base.rfind(L'.');
    const bool hasExtension = dot != std::wstring_view::npos && dot != 0;

    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(L';', start);
        if (end == std::wstring::npos) end = path.size();
        std::wstring folder = unquoted(path.substr(start, end - start));
        start = end + 1;
        if (!isAbsolute(folder)) continue;
        if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
        for (const std::wstring& candidate : {folder + name, folder + name + L".exe"}) {
            if (isFile(candidate)) {
                program = candidate;
                return true;
            }
            if (hasExtension) break;
        }
    }
    return false;
}

// One argument as the usual command-line rules split it again: quotes
// around it when it holds blanks, backslashes doubled only where they stand
// before a quote.
std::wstring quotedArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') quoted.append(backslashes * 2 + 1, L'\\');
        else quoted.append(backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    quoted += L'"';
    return quoted;
}

class Win32SystemInfo final : public SystemInfo {
public:
    Status TargetFolder(std::wstring& folder) override {
        std::vector<wchar_t> buffer(MAX_PATH + 1);
        DWORD length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length > buffer.size()) {
            buffer.resize(length + 1);
            length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
        }
        if (length == 0 || length > buffer.size()) return lastErrorStatus(L"The temporary folder is unknown");
        std::wstring text(buffer.data(), length);
        while (!text.empty() && (text.back() == L'\\' || text.back() == L'/')) text.pop_back();
        folder = text;
        return Status::success();
    }

    Status UserName(std::wstring& name) override {
        std::vector<wchar_t> buffer(257);
        DWORD size = static_cast<DWORD>(buffer.size());
        if (!GetUserNameW(buffer.data(), &size)) {
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return lastErrorStatus(L"The user's name is unknown");
            buffer.resize(size);
            if (!GetUserNameW(buffer.data(), &size)) return lastErrorStatus(L"The user's name is unknown");
        }
        name = buffer.data();
        return Status::success();
    }
};

class Win32FileTool final : public FileTool {
public:
    ~Win32FileTool() override {
        if (process_) CloseHandle(process_);
    }

    Status Path(const std::wstring& path) override {
        path_ = path;
        return Status::success();
    }

    Status Exists(bool& exists) override {
        exists = isFile(path_);
        return Status::success();
    }

    Status Delete() override {
        if (!DeleteFileW(path_.c_str())) return lastErrorStatus(path_ + L" cannot be deleted");
        return Status::success();
    }

    Status Run(const std::wstring& arguments, const std::wstring& directory, std::int32_t showCommand,
               const std::wstring&, std::int32_t, std::int32_t& result) override {
        const std::wstring what = path_ + L" cannot be started";
        std::wstring program = path_;
        if (!hasFolder(path_) && !appPathsProgram(path_, program) && !searchPathProgram(path_, program)) {
            result = ERROR_FILE_NOT_FOUND;
            return errorStatus(ERROR_FILE_NOT_FOUND, what);
        }

        // The program's own path never holds a quote, so plain quotes suffice.
        std::wstring commandLine = L"\"" + program + L"\"";
        if (!arguments.empty()) commandLine += L" " + quotedArgument(arguments);

        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(showCommand);
        PROCESS_INFORMATION started{};
        // Naming the program as well keeps CreateProcessW from searching again.
        if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            directory.empty() ? nullptr : directory.c_str(), &startup, &started)) {
            const DWORD code = GetLastError();
            result = static_cast<std::int32_t>(code);
            return errorStatus(code, program == path_ ? what : what + L" (" + program + L")");
        }
        CloseHandle(started.hThread);
        if (process_) CloseHandle(process_);
        process_ = started.hProcess;
        result = 0;
        return Status::success();
    }

    Status WaitForExit() override {
        if (!process_) return Status::success();
        // Other programs may send to our windows while we wait (a broadcast
        // settings change waits for every window's answer), so sent messages
        // are answered. Posted messages and input stay queued: no click of
        // ours may run before the wizard has ended.
        for (;;) {
            const DWORD woken = MsgWaitForMultipleObjects(1, &process_, FALSE, INFINITE, QS_SENDMESSAGE);
            if (woken == WAIT_OBJECT_0) break;
            if (woken == WAIT_OBJECT_0 + 1) {
                MSG msg;
                PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
                continue;
            }
            return lastErrorStatus(L"Waiting for " + path_ + L" failed");
        }
        CloseHandle(process_);
        process_ = nullptr;
        return Status::success();
    }

private:
    std::wstring path_;
    HANDLE process_ = nullptr;
};

class Win32Component final : public Component {
public:
    Status createSystemInfo(std::unique_ptr<SystemInfo>& instance) override {
        instance = std::make_unique<Win32SystemInfo>();
        return Status::success();
    }
    Status createFileTool(std::unique_ptr<FileTool>& instance) override {
        instance = std::make_unique<Win32FileTool>();
        return Status::success();
    }
};

}  // namespace

std::unique_ptr<Component> makeWin32Component() { return std::make_unique<Win32Component>(); }

}  // namespace dravin
