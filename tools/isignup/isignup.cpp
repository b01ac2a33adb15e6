// isignup.exe, a stand-in for the connection wizard's sign-up program.
//
// Run by a person, it shows what the profile named by its one argument would
// dial and asks whether the sign-up succeeded; "Yes" leaves the sign-up
// server's cookie where the browser would, <cookie folder>\<user>@tamvo[1].txt.
//
// Run by a test, it takes instructions from its environment instead and shows
// no window at all. They are carried out in this order, so that a test which
// sees the record knows the waiting is over:
//   ISIGNUP_WAIT_MS=<n>       sleep n milliseconds
//   ISIGNUP_RECORD=<folder>   write into <folder>:
//       cmdline.txt  the whole command line (GetCommandLineW) in UTF-8, no BOM
//       args.txt     in UTF-8, one per line (LF): the number of arguments after
//                    the program name, then each argument
//       profile.isp  a byte copy of the file the first argument names, when
//                    it can be read
//   ISIGNUP_COOKIES=<p1>|<p2> create these files (and missing folders) with a
//                             line of cookie text
//   ISIGNUP_EXIT=<code>       exit with this code (0 otherwise)

#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "app/signup_constants.h"

namespace {

std::optional<std::wstring> environment(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

bool writeFile(const std::wstring& path, const std::string& bytes) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// Every missing folder on the way to `folder`.
void createFolders(const std::wstring& folder) {
    for (std::size_t at = folder.find_first_of(L"\\/", 3); at != std::wstring::npos;
         at = folder.find_first_of(L"\\/", at + 1))
        CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
}

std::wstring parentOf(const std::wstring& path) {
    const std::size_t at = path.find_last_of(L"\\/");
    return at == std::wstring::npos ? std::wstring() : path.substr(0, at);
}

std::wstring userName() {
    wchar_t name[257] = {};
    DWORD size = 257;
    return GetUserNameW(name, &size) ? name : L"";
}

const std::string kCookieLine = "tamvo\tsignup-ok\t203.0.113.80/nl/\n";

void record(const std::wstring& folder, const std::vector<std::wstring>& arguments) {
    createFolders(folder);
    writeFile(folder + L"\\cmdline.txt", utf8(GetCommandLineW()));
    std::string args = std::to_string(arguments.size()) + "\n";
    for (const std::wstring& argument : arguments) args += utf8(argument) + "\n";
    writeFile(folder + L"\\args.txt", args);
    if (!arguments.empty()) CopyFileW(arguments.front().c_str(), (folder + L"\\profile.isp").c_str(), FALSE);
}

void leaveCookies(const std::wstring& list) {
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(L'|', start);
        if (end == std::wstring::npos) end = list.size();
        const std::wstring path = list.substr(start, end - start);
        start = end + 1;
        if (path.empty()) continue;
        const std::wstring parent = parentOf(path);
        if (!parent.empty()) createFolders(parent);
        writeFile(path, kCookieLine);
    }
}

// What a call that fills a buffer writes, in a buffer of the size it asks for
// when given none; nothing when it fails. `call(buffer, size)` returns the
// size it needs, its NUL counted, or what it wrote.
template <typename Call>
std::optional<std::wstring> filledBy(Call call) {
    const DWORD size = call(nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring text(size, L'\0');
    const DWORD written = call(text.data(), size);
    if (written == 0 || written > size) return std::nullopt;  // it needs more than it asked for
    text.resize(std::wcslen(text.c_str()));
    return text;
}

std::wstring profileValue(const std::wstring& profile, const wchar_t* section, const wchar_t* key) {
    wchar_t value[512] = {};
    GetPrivateProfileStringW(section, key, L"?", value, 512, profile.c_str());
    return value;
}

std::optional<std::wstring> cookieFolder() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, std::wstring(dravin::kUserShellFolders).c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD bytes = 0;
    LONG read = RegQueryValueExW(key, L"Cookies", nullptr, &type, nullptr, &bytes);
    std::vector<wchar_t> value(bytes / sizeof(wchar_t) + 1, L'\0');  // the last stays the NUL a value may lack
    if (read == ERROR_SUCCESS)
        read = RegQueryValueExW(key, L"Cookies", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || value[0] == L'\0') return std::nullopt;
    if (type == REG_SZ) return std::wstring(value.data());
    return filledBy([&](wchar_t* buffer, DWORD size) { return ExpandEnvironmentStringsW(value.data(), buffer, size); });
}

int interactive(const std::vector<std::wstring>& arguments) {
    const wchar_t* title = L"Sign-up (stand-in)";
    if (arguments.empty()) {
        MessageBoxW(nullptr, L"No profile was given.", title, MB_OK | MB_ICONERROR);
        return 1;
    }
    // GetPrivateProfileStringW reads a relative name from the Windows folder,
    // so the profile is made absolute first.
    const std::wstring profile =
        filledBy([&](wchar_t* buffer, DWORD size) {
            return GetFullPathNameW(arguments.front().c_str(), size, buffer, nullptr);
        }).value_or(arguments.front());
    if (GetFileAttributesW(profile.c_str()) == INVALID_FILE_ATTRIBUTES) {
        MessageBoxW(nullptr, (L"The profile cannot be found:\n" + profile).c_str(), title, MB_OK | MB_ICONERROR);
        return 1;
    }

    const std::wstring question = L"Profile: " + profile + L"\n\nDial-in number: " +
                                  profileValue(profile, L"Phone", L"Phone_Number") + L"\nArea code: " +
                                  profileValue(profile, L"Phone", L"Area_Code") + L"\nSign-up page: " +
                                  profileValue(profile, L"URL", L"Signup") + L"\n\nDid the sign-up succeed?";
    if (MessageBoxW(nullptr, question.c_str(), title, MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;

    const std::optional<std::wstring> folder = cookieFolder();
    if (!folder) {
        MessageBoxW(nullptr, L"No cookie folder is registered for this user; no cookie was left.", title,
                    MB_OK | MB_ICONWARNING);
        return 0;
    }
    createFolders(*folder);
    const std::wstring cookie = *folder + L"\\" + userName() + L"@" + std::wstring(dravin::kServerTag) + L"[1].txt";
    if (!writeFile(cookie, kCookieLine)) {
        MessageBoxW(nullptr, (L"The cookie cannot be written:\n" + cookie).c_str(), title, MB_OK | MB_ICONERROR);
        return 1;
    }
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::vector<std::wstring> arguments;
    int count = 0;
    if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 1; i < count; ++i) arguments.emplace_back(argv[i]);
        LocalFree(argv);
    }

    const std::optional<std::wstring> wait = environment(L"ISIGNUP_WAIT_MS");
    const std::optional<std::wstring> recordFolder = environment(L"ISIGNUP_RECORD");
    const std::optional<std::wstring> cookies = environment(L"ISIGNUP_COOKIES");
    const std::optional<std::wstring> exitCode = environment(L"ISIGNUP_EXIT");
    if (!wait && !recordFolder && !cookies && !exitCode) return interactive(arguments);

    if (wait) Sleep(static_cast<DWORD>(std::wcstoul(wait->c_str(), nullptr, 10)));
    if (recordFolder) record(*recordFolder, arguments);
    if (cookies) leaveCookies(*cookies);
    return exitCode ? static_cast<int>(std::wcstol(exitCode->c_str(), nullptr, 10)) : 0;
}
