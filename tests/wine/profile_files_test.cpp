// The profile writer on real folders through the Win32 file operations: the
// profile is replaced whole or not at all, and every failure reaches the
// person as a file error with its number.

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/profile.h"
#include "app/run_time_error.h"
#include "app/win32/profile_files.h"
#include "tests/support/win32_files.h"

namespace dravin {
namespace {

using win32files::filesIn;
using win32files::readBytes;
using win32files::writeBytes;

class ProfileFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH + 1];
        GetTempPathW(MAX_PATH + 1, temp);
        folder_ = std::wstring(temp) + L"dravin profile " + std::to_wstring(GetCurrentProcessId());
        cleanUp();
        ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
        path_ = folder_ + std::wstring(kProfileName);
    }
    void TearDown() override { cleanUp(); }

    void cleanUp() { win32files::removeTree(folder_); }

    // The number the person would see, or 0 when the profile was written.
    std::int32_t write(const std::wstring& path) {
        try {
            writeProfile(*files_, path, profile_);
            return 0;
        } catch (const RunTimeError& error) {
            EXPECT_FALSE(error.text.empty());
            return error.number;
        }
    }

    const std::unique_ptr<ProfileFiles> files_ = makeWin32ProfileFiles();
    const std::string profile_ = profileText(L"056", L"123456");
    std::wstring folder_;
    std::wstring path_;
};

TEST_F(ProfileFilesTest, TheProfileIsWrittenWholeWhateverStoodThere) {
    const std::string longer(4096, 'x');
    struct Case {
        const char* name;
        std::optional<std::string> former;     // the profile already there
        std::optional<std::string> leftOver;   // a ".new" of an earlier run
        bool folderEndsInBackslash;
    };
    const Case cases[] = {
        {"no profile yet", std::nullopt, std::nullopt, false},
        {"a longer profile", longer, std::nullopt, false},
        {"a longer left-over new file", "old", longer, false},
        {"folder text with its backslash", longer, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.former) {
            ASSERT_TRUE(writeBytes(path_, *c.former));
        }
        if (c.leftOver) {
            ASSERT_TRUE(writeBytes(path_ + L".new", *c.leftOver));
        }

        // Two backslashes before the name: still the same file.
        const std::wstring path = c.folderEndsInBackslash ? folder_ + L"\\" + std::wstring(kProfileName) : path_;
        EXPECT_EQ(write(path), 0);
        EXPECT_EQ(readBytes(path_), profile_);
        EXPECT_EQ(filesIn(folder_), std::vector<std::wstring>{L"tamvoreg.isp"});
        cleanUp();
        CreateDirectoryW(folder_.c_str(), nullptr);
    }
}

TEST_F(ProfileFilesTest, AMissingFolderIsPathNotFound) {
    EXPECT_EQ(write(folder_ + L"\\gone" + std::wstring(kProfileName)), 76);
    EXPECT_TRUE(filesIn(folder_).empty());
}

TEST_F(ProfileFilesTest, AProfileThatCannotBeReplacedStaysAsItWas) {
    const std::string former = "[Entry]\r\nEntry_Name = earlier\r\n";

    // Read-only: access denied.
    ASSERT_TRUE(writeBytes(path_, former));
    ASSERT_TRUE(SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(write(path_), 75);
    EXPECT_EQ(readBytes(path_), former);
    EXPECT_EQ(filesIn(folder_), std::vector<std::wstring>{L"tamvoreg.isp"});
    ASSERT_TRUE(SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL));

    // Held open by someone else, even one who lets others read: a sharing violation.
    for (const DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ}}) {
        const HANDLE holder =
            CreateFileW(path_.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        EXPECT_EQ(write(path_), 70);
        CloseHandle(holder);
        EXPECT_EQ(readBytes(path_), former);
        EXPECT_EQ(filesIn(folder_), std::vector<std::wstring>{L"tamvoreg.isp"});
    }

    // Once let go, the same profile is replaced.
    EXPECT_EQ(write(path_), 0);
    EXPECT_EQ(readBytes(path_), profile_);
}

}  // namespace
}  // namespace dravin
