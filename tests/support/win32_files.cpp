/*
 * Thin wrappers over Win32 calls for the tests run under Wine: UTF-8 and UTF-16 conversion,
 * environment lookup, path joining, whole-file reads and writes, folder creation and recursive
 * removal. The conversions and environmentValue use the two-call pattern: first ask for the size,
 * then fill a buffer of exactly that size. Failures stay quiet. readBytes gives nullopt and
 * writeBytes false, while makeFolders, setReadOnly and removeTree ignore what their calls return.
 * removeTree builds on folderExists, filesIn and setReadOnly, so a read-only file inside the tree
 * has its mark cleared before it is deleted.
 */
#include "tests/support/win32_files.h"

#include <algorithm>

namespace win32files {

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    // The first call, with no output buffer, returns how many UTF-16 units the text needs. The
    // second call fills a string of exactly that length, so no terminator or trimming is involved.
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

std::string narrow(const std::wstring& text) {
    if (text.empty()) return {};
    // Same two calls as widen: first the byte count, then the bytes into a string of that size.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::wstring environmentValue(const wchar_t* name) {
    // With no buffer, GetEnvironmentVariableW returns the size including the terminating NUL, and
    // 0 when the variable is not set.
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    // The filling call returns the length without the NUL, so the resize drops it. For a value
    // "abc" the size is 4 and the string ends at 3.
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

std::wstring buildTree() {
    std::wstring unix = environmentValue(L"DRAVIN_BUILD");
    if (unix.empty()) return {};
    std::replace(unix.begin(), unix.end(), L'/', L'\\');
    return L"Z:" + unix;
}

std::wstring joinPath(const std::wstring& folder, const std::wstring& name) {
    // No separator is added after a trailing backslash or to an empty folder, so joinPath(L"",
    // L"a") is just L"a".
    if (folder.empty() || folder.back() == L'\\') return folder + name;
    return folder + L"\\" + name;
}

bool fileExists(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    // Any failure to read attributes, a missing path included, counts as not existing.
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool folderExists(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> readBytes(const std::wstring& path, Sharing sharing) {
    // readersOnly shares only reading, so the open fails while another handle holds the file for
    // writing.
    const DWORD share = sharing == Sharing::anyone ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
                                                   : FILE_SHARE_READ;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

bool writeBytes(const std::wstring& path, const std::string& bytes) {
    // CREATE_ALWAYS truncates an existing file. Sharing 0 keeps every other open out until the
    // handle is closed.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write counts as failure even when WriteFile itself succeeds.
    const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                       written == bytes.size();
    CloseHandle(file);
    return whole;
}

void makeFolders(const std::wstring& path) {
    // The search starts at index 3 to skip the drive root, so for Z:\a\b the loop creates Z:\a and
    // the last call the whole path. A folder that already exists just makes its CreateDirectoryW
    // fail, which is ignored.
    for (std::size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(path.c_str(), nullptr);
}

void setReadOnly(const std::wstring& path, bool readOnly) {
    DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return;
    a = readOnly ? (a | FILE_ATTRIBUTE_READONLY) : (a & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    // Clearing the read-only bit from a file with no other attributes leaves 0, so
    // FILE_ATTRIBUTE_NORMAL is passed instead.
    SetFileAttributesW(path.c_str(), a == 0 ? FILE_ATTRIBUTE_NORMAL : a);
}

std::vector<std::wstring> filesIn(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    // The pattern "*" lists every entry, folders included. The "." and ".." entries are dropped
    // below.
    const HANDLE search = FindFirstFileW(joinPath(folder, L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    // Sorted so that callers see the same order whatever order the file system lists entries in.
    std::sort(names.begin(), names.end());
    return names;
}

void removeTree(const std::wstring& path) {
    // Anything that is not a folder takes the file branch, including a path that does not exist.
    // Both calls then fail quietly.
    if (!folderExists(path)) {
        setReadOnly(path, false);
        DeleteFileW(path.c_str());
        return;
    }
    // Children go first so that RemoveDirectoryW meets an empty folder.
    for (const std::wstring& name : filesIn(path)) removeTree(joinPath(path, name));
    RemoveDirectoryW(path.c_str());
}

}  // namespace win32files
