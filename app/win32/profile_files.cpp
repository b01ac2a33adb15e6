#include "app/win32/profile_files.h"

#include <windows.h>

#include <algorithm>
#include <limits>

namespace dravin {

namespace {

// The person sees these numbers and texts in the error box, so they follow the
// file errors such programs have always shown rather than the system's codes.
Status fileError(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        return Status::failure(53, L"File not found");
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return Status::failure(76, L"Path not found");
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return Status::failure(70, L"Permission denied");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return Status::failure(61, L"Disk full");
    default:  // access denied and everything else the file system refuses
        return Status::failure(75, L"Path/File access error");
    }
}

Status lastFileError() { return fileError(GetLastError()); }

HANDLE toHandle(ProfileFiles::Handle file) { return reinterpret_cast<HANDLE>(file); }

class Win32ProfileFiles final : public ProfileFiles {
public:
    Status checkReplaceable(const std::wstring& path) override {
        // The read-only mark is looked at itself: an account that may write
        // anyway (an administrator, or root under Wine) would otherwise
        // replace a profile that its owner protected.
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            return fileError(ERROR_ACCESS_DENIED);
        // Opening it for writing with no sharing sees one that another program
        // holds open, whatever sharing that program allowed.
        const HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            if (code == ERROR_FILE_NOT_FOUND) return Status::success();
            return fileError(code);
        }
        CloseHandle(file);
        return Status::success();
    }

    Status create(const std::wstring& path, Handle& file) override {
        const HANDLE handle =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return lastFileError();
        file = reinterpret_cast<Handle>(handle);
        return Status::success();
    }

    Status write(Handle file, std::string_view bytes) override {
        while (!bytes.empty()) {
            const DWORD chunk = static_cast<DWORD>(
                std::min<std::size_t>(bytes.size(), std::numeric_limits<DWORD>::max() / 2));
            DWORD written = 0;
            if (!WriteFile(toHandle(file), bytes.data(), chunk, &written, nullptr)) return lastFileError();
            // A write that takes fewer bytes than it was given has run out of room.
            if (written != chunk) return fileError(ERROR_DISK_FULL);
            bytes.remove_prefix(written);
        }
        return Status::success();
    }

    Status close(Handle file) override {
        Status status = Status::success();
        if (!FlushFileBuffers(toHandle(file))) status = lastFileError();
        if (!CloseHandle(toHandle(file)) && status.ok()) status = lastFileError();
        return status;
    }

    Status replace(const std::wstring& from, const std::wstring& to) override {
        if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return lastFileError();
        return Status::success();
    }

    void remove(const std::wstring& path) override { DeleteFileW(path.c_str()); }
};

}  // namespace

std::unique_ptr<ProfileFiles> makeWin32ProfileFiles() { return std::make_unique<Win32ProfileFiles>(); }

}  // namespace dravin
