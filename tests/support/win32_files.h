#pragma once
// Win32 paths, files and folders for the tests that run under Wine: the
// component and profile tests and the end-to-end driver.
//
// DRAVIN_BUILD names the Windows build tree as a unix path; under Wine drive
// Z: is the unix root, so the tree is found as "Z:" + that path.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace win32files {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& text);  // UTF-8

// The variable's value; empty when it is not set.
std::wstring environmentValue(const wchar_t* name);

// DRAVIN_BUILD as a Windows path ("Z:\..."); empty when it is not set.
std::wstring buildTree();

std::wstring joinPath(const std::wstring& folder, const std::wstring& name);
bool fileExists(const std::wstring& path);
bool folderExists(const std::wstring& path);

// Whom a read lets hold the file at the same time.
enum class Sharing {
    // Fails while anyone holds the file for writing: what is read is finished.
    readersOnly,
    // Reads beside a running program that keeps the file open.
    anyone,
};
// The bytes; nothing when the file cannot be opened.
std::optional<std::string> readBytes(const std::wstring& path, Sharing sharing = Sharing::readersOnly);
// Replaces the file; false when it could not be opened or not all was written,
// so a test can stop before it checks against a file that is not there.
bool writeBytes(const std::wstring& path, const std::string& bytes);

void makeFolders(const std::wstring& path);
void setReadOnly(const std::wstring& path, bool readOnly);
void removeTree(const std::wstring& path);  // clears read-only marks on the way
std::vector<std::wstring> filesIn(const std::wstring& folder);  // names, sorted

}  // namespace win32files
