// Reads the resources of the built Trevasc.exe back as Windows sees them.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the built executable from outside, without running it: its manifest, icon, version
// record, stored layouts and executable header are compared with fixed values. main puts the path
// from the command line into gExe before the tests start, and that path is all they share. Three
// tests take resources out through Module. The version test asks the system's version functions
// instead, and the header is read from the file's raw bytes.
std::wstring gExe;

struct Module {
    HMODULE handle = nullptr;
    Module()
    {
        // Loaded as data, the executable runs no code and its imports are not resolved. A failed
        // load leaves handle null.
        handle = LoadLibraryExW(gExe.c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    ~Module()
    {
        if (handle) FreeLibrary(handle);
    }
    // Copies the bytes out, so the result outlives the module. The length comes from
    // SizeofResource, so zero bytes inside binary data are kept. A resource that is not found
    // gives an empty string.
    std::string resource(const wchar_t* name, const wchar_t* type) const
    {
        HRSRC r = FindResourceW(handle, name, type);
        if (!r) return {};
        const char* p = static_cast<const char*>(LockResource(LoadResource(handle, r)));
        return std::string(p, SizeofResource(handle, r));
    }
};

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(Resources, ManifestDeclaresCommonControls6TrustAndTheFiveSystems)
{
    Module m;
    ASSERT_NE(m.handle, nullptr);
    std::string xml = m.resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_FALSE(xml.empty());
    EXPECT_NE(xml.find("manifestVersion=\"1.0\""), std::string::npos);
    // Exactly one of each: a doubled entry fails as well as a lacking one.
    for (const char* item :
         {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"", "type=\"win32\"",
          "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\"",
          "level=\"asInvoker\"", "uiAccess=\"false\"",
          "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
          "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
          "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_EQ(count(xml, item), 1u) << item;
    // With the five identifiers above found once each, a total of five leaves no room for another
    // system.
    EXPECT_EQ(count(xml, "<supportedOS "), 5u);
    // As a substring this also matches dpiAwareness, so neither setting may appear.
    EXPECT_EQ(xml.find("dpiAware"), std::string::npos);
}

#pragma pack(push, 2)
// Packed to 2 bytes the entry takes 14 bytes, as stored in the resource. Default alignment would
// pad it to 16, and every entry after the first would be read from the wrong place.
struct GroupEntry {
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

TEST(Resources, MainIconHasFourAlphaBitmapsAndA256PixelPng)
{
    Module m;
    std::string group = m.resource(L"MAINICON", RT_GROUP_ICON);
    // The group starts with three words: reserved, type and number of images. The entries follow
    // from byte 6.
    ASSERT_GE(group.size(), 6u);
    WORD type, n;
    std::memcpy(&type, group.data() + 2, 2);
    std::memcpy(&n, group.data() + 4, 2);
    EXPECT_EQ(type, 1);
    ASSERT_EQ(n, 5);
    std::vector<int> sizes;
    for (int i = 0; i < n; ++i) {
        GroupEntry e;
        std::memcpy(&e, group.data() + 6 + i * sizeof(GroupEntry), sizeof e);
        // One byte cannot hold 256, so the format stores that width as 0.
        int size = e.width ? e.width : 256;
        sizes.push_back(size);
        EXPECT_EQ(e.bitCount, 32) << size;
        // The group holds only descriptions; the id of each entry names the RT_ICON resource with
        // the pixels.
        std::string image = m.resource(MAKEINTRESOURCEW(e.id), RT_ICON);
        ASSERT_GT(image.size(), 40u) << size;
        if (size == 256) {
            ASSERT_EQ(image.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
            // PNG numbers have the high byte first: 0, 0, 1, 0 gives 256. The bytes are read as
            // unsigned so that values above 127 do not turn negative before the shift.
            auto be32 = [&](size_t at) {
                auto b = reinterpret_cast<const unsigned char*>(image.data() + at);
                return (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
            };
            EXPECT_EQ(be32(16), 256);  // IHDR width
            EXPECT_EQ(be32(20), 256);  // IHDR height
            EXPECT_EQ(image[24], 8);   // bits per channel
            EXPECT_EQ(image[25], 6);   // red, green, blue and alpha
            continue;
        }
        BITMAPINFOHEADER h;
        std::memcpy(&h, image.data(), sizeof h);
        EXPECT_EQ(h.biSize, sizeof h);
        EXPECT_EQ(h.biWidth, size);
        EXPECT_EQ(h.biHeight, 2 * size);  // colour rows and mask rows
        EXPECT_EQ(h.biBitCount, 32);
        EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
        // The alpha bytes carry the shape: neither all opaque nor all clear.
        bool clear = false, opaque = false;
        // At 32 bits without compression no palette follows the header, so pixels start right
        // after it, four bytes each with alpha last. Stopping at size * size leaves out the mask
        // rows.
        for (int p = 0; p < size * size; ++p) {
            auto a = static_cast<unsigned char>(image[sizeof h + p * 4 + 3]);
            clear |= a == 0;
            opaque |= a == 255;
        }
        EXPECT_TRUE(clear && opaque) << size;
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));
}

// The path names the table for language 0409 and code page 04E4, which is 1252 in decimal. The
// value is cut at its first null character, since len may count the terminator.
std::wstring versionString(const std::vector<char>& block, const std::wstring& key)
{
    wchar_t* value = nullptr;
    UINT len = 0;
    std::wstring path = L"\\StringFileInfo\\040904E4\\" + key;
    if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &len) || !value)
        return L"<missing>";
    return std::wstring(value, wcsnlen(value, len));
}

TEST(Resources, VersionRecordIs1000WithItsStringsInOrder)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(gExe.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(gExe.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &len));
    // The high word is the major and the low word the minor number, so 0x00010000 is 1.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileFlagsMask, static_cast<DWORD>(VS_FFI_FILEFLAGSMASK));
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileDateMS, 0u);
    EXPECT_EQ(fixed->dwFileDateLS, 0u);

    EXPECT_EQ(versionString(block, L"FileVersion"), L"1.0.0.0");
    EXPECT_EQ(versionString(block, L"ProductVersion"), L"1.0.0.0");
    EXPECT_EQ(versionString(block, L"FileDescription"), L"Trevasc");
    EXPECT_EQ(versionString(block, L"ProductName"), L"Trevasc");
    std::wstring id = versionString(block, L"ProgramID");
    // ".Trevasc" is 8 characters long, so something must stand before it.
    ASSERT_GT(id.size(), 8u);
    EXPECT_EQ(id.substr(id.size() - 8), L".Trevasc");

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &len));
    // Four bytes are a single pair of language and code page; the pair must agree with the table's
    // name, 040904E4.
    ASSERT_EQ(len, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 1252);

    // One string table, and its keys in the order of the record.
    std::wstring raw(reinterpret_cast<const wchar_t*>(block.data()), size / sizeof(wchar_t));
    // The first and the last occurrence coincide only when there is no second one.
    EXPECT_EQ(raw.find(L"040904E4"), raw.rfind(L"040904E4"));
    size_t last = 0;
    for (const wchar_t* key :
         {L"FileVersion", L"ProductVersion", L"ProgramID", L"FileDescription", L"ProductName"}) {
        size_t at = raw.find(key);
        ASSERT_NE(at, std::wstring::npos) << key;
        EXPECT_GT(at, last);
        last = at;
    }
}

TEST(Resources, LayoutsAreStoredAndTheProgramIsAGuiExecutable)
{
    Module m;
    // A layout that is not stored comes back empty, so this fails for it too.
    EXPECT_NE(m.resource(L"TFRMMAIN", RT_RCDATA).find("\"TFrmmain\""), std::string::npos);
    EXPECT_NE(m.resource(L"TFRMVIEW", RT_RCDATA).find("\"TFrmView\""), std::string::npos);

    // Read from the file: a data-file module is not mapped as an image.
    HANDLE f = CreateFileW(gExe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    std::vector<char> head(4096);
    DWORD read = 0;
    ReadFile(f, head.data(), static_cast<DWORD>(head.size()), &read, nullptr);
    CloseHandle(f);
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, head.data(), sizeof dos);
    IMAGE_NT_HEADERS64 nt;
    // e_lfanew is the file offset of these headers, which must end within the 4096 bytes asked
    // for.
    std::memcpy(&nt, head.data() + dos.e_lfanew, sizeof nt);
    EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

}  // namespace

int main(int argc, char** argv)
{
    // Takes GoogleTest's own options out of argv, so it must run before argv[1] is taken as the
    // path.
    testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: resource_tests PATH_TO_Trevasc.exe\n");
        return 2;
    }
    std::string path = argv[1];
    if (!path.empty() && path[0] == '/') path = "Z:" + path;  // a Linux path under Wine
    // Each char is widened by itself with no code page conversion, so the path is expected to be
    // plain ASCII.
    gExe.assign(path.begin(), path.end());
    return RUN_ALL_TESTS();
}
