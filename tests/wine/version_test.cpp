// The resources built into Dravin.exe, read back the way the shell reads
// them: the version block through version.dll, the icon group, cursor and
// pictures through the resource functions on the file loaded as data.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/res/resource_ids.h"

namespace {

// DRAVIN_BUILD names the build tree, as a Unix path when the tests are run
// under Wine from the Linux side; drive Z: maps the Unix root.
std::wstring exePath() {
    // An unset or empty variable gives an empty path, which EXE_OR_SKIP turns into a skip.
    const char* build = std::getenv("DRAVIN_BUILD");
    if (!build || !*build) return {};
    std::string path = build;
    // For example, "/home/b" becomes "Z:/home/b/app/Dravin.exe", and after the slash loop,
    // "Z:\home\b\app\Dravin.exe".
    if (path[0] == '/') path = "Z:" + path;
    path += "/app/Dravin.exe";
    // Each byte becomes one wide character.
    std::wstring wide(path.begin(), path.end());
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    return wide;
}

// Declares var in the calling test, skips when no build tree is named, and fails when the named
// tree has no executable.
#define EXE_OR_SKIP(var)                                                               \
    std::wstring var = exePath();                                                      \
    if (var.empty()) GTEST_SKIP() << "DRAVIN_BUILD is not set";                        \
    ASSERT_NE(GetFileAttributesW(var.c_str()), INVALID_FILE_ATTRIBUTES) << "no Dravin.exe in the build tree"

// version.dll is loaded at run time so that the test program needs no extra
// import library.
struct VersionApi {
    using SizeFn = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
    using InfoFn = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
    using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
    // Members initialise in declaration order, so dll is loaded before the three proc calls below
    // use it. If loading fails, all three pointers stay null, which each test checks.
    HMODULE dll = LoadLibraryW(L"version.dll");
    SizeFn size = proc<SizeFn>("GetFileVersionInfoSizeW");
    InfoFn info = proc<InfoFn>("GetFileVersionInfoW");
    QueryFn query = proc<QueryFn>("VerQueryValueW");

    template <class F>
    F proc(const char* name) const {
        // A null module gives a null pointer without calling GetProcAddress.
        FARPROC p = dll ? GetProcAddress(dll, name) : nullptr;
        F f;
        static_assert(sizeof f == sizeof p);
        // Copies the address bits into the typed function pointer instead of casting; the
        // static_assert guarantees that both have the same size.
        std::memcpy(&f, &p, sizeof f);
        return f;
    }
    ~VersionApi() {
        if (dll) FreeLibrary(dll);
    }
};

std::vector<std::uint8_t> readVersionBlock(const VersionApi& api, const std::wstring& exe) {
    DWORD handle = 0;
    DWORD size = api.size(exe.c_str(), &handle);
    // Zero means no version resource or an unreadable file. Both yield an empty block, as does a
    // failing read below.
    if (size == 0) return {};
    std::vector<std::uint8_t> block(size);
    if (!api.info(exe.c_str(), 0, size, block.data())) return {};
    return block;
}

// One node of the version block's tree: length, value length, type, key,
// value, children, each child aligned to 4 bytes.
struct Node {
    std::wstring key;
    int type = 0;
    std::size_t valueLength = 0;  // as stored: characters for text, bytes otherwise
    const std::uint8_t* value = nullptr;
    std::vector<Node> children;
};

// Reads a little-endian 16-bit word from any byte offset, so no alignment is needed.
std::uint16_t word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
// Rounds up to a multiple of four: 6 gives 8, 8 stays 8, 9 gives 12.
std::size_t align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// Reads the node that starts at offset at into node, checking every length against end, and stores
// in next the offset just past it. Returns false for any node shorter than its header or
// overrunning its parent.
bool parse(const std::uint8_t* base, std::size_t at, std::size_t end, Node& node, std::size_t& next) {
    if (at + 6 > end) return false;
    std::size_t length = word(base + at);
    // A length below the 6-byte header could never advance the child loop, so it is rejected.
    if (length < 6 || at + length > end) return false;
    std::size_t stop = at + length;
    node.valueLength = word(base + at + 2);
    node.type = word(base + at + 4);
    std::size_t p = at + 6;
    // The key is UTF-16 units up to the NUL, never read past the node's end.
    for (; p + 2 <= stop && word(base + p) != 0; p += 2) node.key += static_cast<wchar_t>(word(base + p));
    // Skips the NUL and pads. For "VS_VERSION_INFO" at offset 0, the header ends at 6, the fifteen
    // characters end at 36, and the value starts at align4(38) = 40.
    p = align4(p + 2);
    // Type 1 values count characters, two bytes each: "1.00" with its NUL has a length of 5, so it
    // takes 10 bytes.
    std::size_t valueBytes = node.type == 1 ? node.valueLength * 2 : node.valueLength;
    if (valueBytes) {
        if (p + valueBytes > stop) return false;
        node.value = base + p;
        p = align4(p + valueBytes);
    }
    // Whatever remains inside this node is children. Each is parsed within this node's bounds and
    // starts on a 4-byte boundary.
    while (p < stop) {
        Node child;
        std::size_t after = 0;
        if (!parse(base, p, stop, child, after)) return false;
        node.children.push_back(std::move(child));
        p = align4(after);
    }
    // The unpadded end; the caller aligns it.
    next = stop;
    return true;
}

std::wstring text(const Node& node) {
    std::wstring s;
    // Reads valueLength characters from the stored value, so a stored terminator comes back as a
    // final NUL.
    for (std::size_t i = 0; i < node.valueLength; ++i) s += static_cast<wchar_t>(word(node.value + 2 * i));
    return s;
}

// The expected name and value of each string, in the order the table must hold them.
const wchar_t* const kStrings[][2] = {
    {L"CompanyName", L"Tamvo"},     {L"ProductName", L"DRAVIN"},   {L"FileVersion", L"1.00"},
    {L"ProductVersion", L"1.00"},   {L"InternalName", L"Dravin"}, {L"OriginalFilename", L"Dravin.exe"},
};

std::string narrow(const std::wstring& w) {
    std::string s;
    // Keeps printable ASCII and turns anything else, a NUL included, into '?'. Messages stay
    // readable, and a trailing NUL compares as '?'.
    for (wchar_t c : w) s += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    return s;
}

TEST(VersionResource, FixedPartAndTranslationReadBackThroughVersionDll) {
    EXE_OR_SKIP(exe);
    VersionApi api;
    ASSERT_TRUE(api.size && api.info && api.query) << "version.dll";
    std::vector<std::uint8_t> block = readVersionBlock(api, exe);
    ASSERT_FALSE(block.empty()) << "no version information";

    void* p = nullptr;
    UINT len = 0;
    // The root query "\\" yields the fixed-size part.
    ASSERT_TRUE(api.query(block.data(), L"\\", &p, &len));
    ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, p, sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed.dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed.dwFileVersionLS, 0u);
    EXPECT_EQ(fixed.dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed.dwProductVersionLS, 0u);
    EXPECT_EQ(fixed.dwFileFlagsMask, 0u);
    EXPECT_EQ(fixed.dwFileFlags, 0u);
    EXPECT_EQ(fixed.dwFileOS, 4u) << "32-bit Windows";
    EXPECT_EQ(fixed.dwFileType, 1u) << "application";
    EXPECT_EQ(fixed.dwFileSubtype, 0u);
    EXPECT_EQ(fixed.dwFileDateMS, 0u);
    EXPECT_EQ(fixed.dwFileDateLS, 0u);

    ASSERT_TRUE(api.query(block.data(), L"\\VarFileInfo\\Translation", &p, &len));
    // Four bytes hold one language word followed by one code page word.
    ASSERT_EQ(len, 4u) << "exactly one language and code page";
    auto* pair = static_cast<const std::uint8_t*>(p);
    EXPECT_EQ(word(pair), 0x0409) << "US English";
    EXPECT_EQ(word(pair + 2), 1200) << "Unicode";

    for (const auto& [name, value] : kStrings) {
        SCOPED_TRACE(narrow(name));
        // The table name is the translation in hex: 0409, then 04B0, which is 1200.
        std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        ASSERT_TRUE(api.query(block.data(), query.c_str(), &p, &len));
        // The query yields a pointer to NUL-terminated text; building the wstring stops at that
        // NUL.
        EXPECT_EQ(narrow(static_cast<const wchar_t*>(p)), narrow(value));
    }
}

TEST(VersionResource, StringTableHoldsExactlyTheSixStringsInOrder) {
    EXE_OR_SKIP(exe);
    VersionApi api;
    ASSERT_TRUE(api.size && api.info) << "version.dll";
    std::vector<std::uint8_t> block = readVersionBlock(api, exe);
    ASSERT_FALSE(block.empty());

    // This test walks the raw block itself, so it also sees entries that named queries never ask
    // for, and their order.
    Node root;
    std::size_t next = 0;
    // The root's own length bounds the resource; what the system appends
    // after it is not part of the block.
    ASSERT_TRUE(parse(block.data(), 0, block.size(), root, next));
    EXPECT_EQ(root.key, L"VS_VERSION_INFO");
    // The root's value is the fixed-size part.
    EXPECT_EQ(root.valueLength, sizeof(VS_FIXEDFILEINFO));

    const Node* strings = nullptr;
    const Node* vars = nullptr;
    // Any child other than the two expected blocks is reported, but does not stop the test.
    for (const Node& child : root.children) {
        if (child.key == L"StringFileInfo") strings = &child;
        else if (child.key == L"VarFileInfo") vars = &child;
        else ADD_FAILURE() << "unexpected block " << narrow(child.key);
    }
    ASSERT_NE(strings, nullptr);
    ASSERT_NE(vars, nullptr);
    ASSERT_EQ(strings->children.size(), 1u) << "one string table";
    const Node& table = strings->children[0];
    EXPECT_EQ(table.key, L"040904B0");
    ASSERT_EQ(table.children.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const Node& entry = table.children[i];
        SCOPED_TRACE(narrow(kStrings[i][0]));
        EXPECT_EQ(entry.key, kStrings[i][0]);
        EXPECT_EQ(entry.type, 1) << "text";
        // The stored length counts the terminating NUL.
        EXPECT_EQ(narrow(text(entry)), narrow(std::wstring(kStrings[i][1]) + L'\0'));
    }
    ASSERT_EQ(vars->children.size(), 1u);
    EXPECT_EQ(vars->children[0].key, L"Translation");
    // The translation's type is not text, so its length counts bytes: one pair of 2-byte words.
    EXPECT_EQ(vars->children[0].valueLength, 4u);
}

// Dravin.exe loaded as data, for its resources.
struct ExeData {
    // Null when the file cannot be loaded; the tests assert on it before asking for resources.
    HMODULE module;
    // LOAD_LIBRARY_AS_DATAFILE maps the file for its resources without running any of its code.
    explicit ExeData(const std::wstring& path)
        : module(LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~ExeData() {
        if (module) FreeLibrary(module);
    }
    // Copies the resource's bytes out of the loaded image. Returns empty when the resource is
    // absent or cannot be locked.
    std::vector<std::uint8_t> resource(WORD id, LPCWSTR type) const {
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
        if (!found) return {};
        HGLOBAL loaded = LoadResource(module, found);
        auto* data = static_cast<const std::uint8_t*>(LockResource(loaded));
        DWORD size = SizeofResource(module, found);
        if (!data) return {};
        return {data, data + size};
    }
};

TEST(ExeResources, IconGroupOneHoldsTheFourImagesInOrder) {
    EXE_OR_SKIP(exe);
    ExeData data(exe);
    ASSERT_NE(data.module, nullptr);
    // A group is a 6-byte header of reserved, type and count words, followed by one 14-byte entry
    // per image.
    std::vector<std::uint8_t> group = data.resource(IDI_APP, RT_GROUP_ICON);
    ASSERT_GE(group.size(), 6u) << "icon group 1";
    EXPECT_EQ(word(&group[2]), 1) << "icons";
    ASSERT_EQ(word(&group[4]), 4);
    // 6 + 4 × 14 = 62 bytes, so nothing lies beyond the four entries.
    ASSERT_EQ(group.size(), 6u + 4 * 14);
    const int sizes[] = {16, 16, 32, 32};
    const int bits[] = {4, 8, 4, 8};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("image " + std::to_string(i + 1));
        const std::uint8_t* e = &group[6 + 14 * static_cast<std::size_t>(i)];
        // Width and height are single bytes at the entry's start.
        EXPECT_EQ(e[0], sizes[i]);
        EXPECT_EQ(e[1], sizes[i]);
        EXPECT_EQ(word(e + 6), bits[i]);
        // The image's size is a 32-bit value split over the two words at offsets 8 and 10. The
        // entry's last word, at 12, is the image's resource id.
        DWORD bytes = word(e + 8) | static_cast<DWORD>(word(e + 10)) << 16;
        std::vector<std::uint8_t> icon = data.resource(word(e + 12), RT_ICON);
        ASSERT_EQ(icon.size(), bytes) << "the image the group names";
        // An icon image starts with a BITMAPINFOHEADER. Its bit count sits at byte 14, after the
        // 4-byte size, two 4-byte dimensions and the 2-byte plane count.
        EXPECT_EQ(word(&icon[14]), bits[i]) << "its own header";
    }
}

TEST(ExeResources, CursorAndPicturesAreBuiltIn) {
    EXE_OR_SKIP(exe);
    ExeData data(exe);
    ASSERT_NE(data.module, nullptr);

    std::vector<std::uint8_t> group = data.resource(IDR_HAND, RT_GROUP_CURSOR);
    // One 14-byte entry. In a cursor group, width and height are words at entry offsets 0 and 2,
    // and the image id sits at entry offset 12, which is byte 18 of the group.
    ASSERT_EQ(group.size(), 6u + 14) << "one cursor image";
    EXPECT_EQ(word(&group[2]), 2) << "cursors";
    EXPECT_EQ(word(&group[6]), 32) << "width";
    EXPECT_EQ(word(&group[8]), 64) << "height, colour bits and mask";
    std::vector<std::uint8_t> cursor = data.resource(word(&group[18]), RT_CURSOR);
    // A cursor image starts with two hot-spot words, then its 40-byte BITMAPINFOHEADER.
    ASSERT_GE(cursor.size(), 4u + 40);
    EXPECT_EQ(word(&cursor[0]), 12) << "hot spot x";
    EXPECT_EQ(word(&cursor[2]), 1) << "hot spot y";

    struct Picture {
        WORD id;
        int width, height;
    };
    const Picture pictures[] = {
        {IDB_SPLASH, 290, 150}, {IDB_BANNER, 400, 65}, {IDB_EXPLAIN, 423, 350},
        {IDB_CANCEL, 80, 27},   {IDB_PROCEED, 80, 27}, {IDB_BAR, 565, 100},
    };
    for (const Picture& pic : pictures) {
        SCOPED_TRACE(pic.id);
        std::vector<std::uint8_t> bmp = data.resource(pic.id, RT_BITMAP);
        // A bitmap resource starts directly with its 40-byte BITMAPINFOHEADER, with no file header
        // before it.
        ASSERT_GE(bmp.size(), 40u);
        BITMAPINFOHEADER header;
        std::memcpy(&header, bmp.data(), sizeof header);
        EXPECT_EQ(header.biWidth, pic.width);
        EXPECT_EQ(header.biHeight, pic.height);
        // 24 bits with BI_RGB means uncompressed true-colour pixels.
        EXPECT_EQ(header.biBitCount, 24);
        EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
    }
}

}  // namespace
