// The resources of the built launcher.exe: the version record, the manifest and the icon group.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ui/win32/driver.h"

namespace driver {
namespace {

std::wstring LauncherPath() { return LauncherExe().wstring(); }

struct ModuleFreer {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using Module = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

Module LoadAsData() {
  return Module(LoadLibraryExW(LauncherPath().c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

std::string_view ResourceBytes(HMODULE module, const wchar_t* type, const wchar_t* name) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  return {static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found)};
}

TEST(LauncherResources, VersionRecordNamesTheProgram) {
  const std::wstring path = LauncherPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> record(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, record.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0u);
  EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &length));
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 0x04E4);

  const std::pair<const wchar_t*, const wchar_t*> fields[] = {
      {L"FileVersion", L"1.0.0.0"},
      {L"ProductVersion", L"1.0.0.0"},
      {L"FileDescription", L"Vorna's Launcher"},
      {L"Comments", L"Vorna's Launcher"},
      {L"InternalName", L"launcher.exe"},
      {L"OriginalFilename", L"launcher.exe"},
      {L"ProductName", L"Launcher"},
  };
  for (const auto& [field, value] : fields) {
    wchar_t* text = nullptr;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904E4\\") + field;
    ASSERT_TRUE(VerQueryValueW(record.data(), query.c_str(), reinterpret_cast<void**>(&text), &length))
        << Utf8(field);
    EXPECT_EQ(std::wstring(text), value) << Utf8(field);
  }
}

TEST(LauncherResources, ManifestAsksForCommonControls6AsInvokerAndDpiAwareness) {
  const Module module = LoadAsData();
  ASSERT_TRUE(module);
  const std::string manifest(ResourceBytes(module.get(), RT_MANIFEST, MAKEINTRESOURCEW(1)));
  ASSERT_FALSE(manifest.empty());
  const char* parts[] = {
      R"(<assemblyIdentity type="win32" name="Vorna Launcher" version="1.0.0.0" processorArchitecture="*"/>)",
      R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
      R"(publicKeyToken="6595b64144ccf1df")",
      R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
      "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
      "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
      "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
      "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
      "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10
      ">true</dpiAware>",
  };
  for (const char* part : parts) EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

#pragma pack(push, 2)
struct GroupIconEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(LauncherResources, IconGroupHoldsFourSizesTheLargestAsPng) {
  const Module module = LoadAsData();
  ASSERT_TRUE(module);
  const std::string_view group = ResourceBytes(module.get(), RT_GROUP_ICON, L"MAINICON");
  ASSERT_GE(group.size(), 6u);
  WORD header[3];
  std::memcpy(header, group.data(), sizeof header);
  EXPECT_EQ(header[1], 1) << "an icon group";
  ASSERT_EQ(header[2], 4);
  ASSERT_EQ(group.size(), 6 + 4 * sizeof(GroupIconEntry));

  const int sizes[] = {256, 48, 32, 16};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(sizes[i]);
    GroupIconEntry entry;
    std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    EXPECT_EQ(entry.width, sizes[i] % 256);
    EXPECT_EQ(entry.height, sizes[i] % 256);
    EXPECT_EQ(entry.bit_count, 32);
    const std::string_view image = ResourceBytes(module.get(), RT_ICON, MAKEINTRESOURCEW(entry.id));
    ASSERT_EQ(image.size(), entry.bytes);
    if (sizes[i] == 256) {
      EXPECT_EQ(image.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
      continue;
    }
    // A bitmap with alpha: the header, the colour rows and the AND mask rows.
    BITMAPINFOHEADER bitmap;
    ASSERT_GE(image.size(), sizeof bitmap);
    std::memcpy(&bitmap, image.data(), sizeof bitmap);
    EXPECT_EQ(bitmap.biWidth, sizes[i]);
    EXPECT_EQ(bitmap.biHeight, 2 * sizes[i]);
    EXPECT_EQ(bitmap.biBitCount, 32);
    EXPECT_EQ(bitmap.biCompression, static_cast<DWORD>(BI_RGB));
    const std::size_t mask_row = ((sizes[i] + 31) / 32) * 4;
    EXPECT_EQ(image.size(), sizeof bitmap + sizes[i] * sizes[i] * 4 + mask_row * sizes[i]);
    // Some pixels transparent, some opaque: the alpha channel is used.
    int transparent = 0;
    int opaque = 0;
    for (int p = 0; p < sizes[i] * sizes[i]; ++p) {
      const auto alpha = static_cast<unsigned char>(image[sizeof bitmap + p * 4 + 3]);
      transparent += alpha == 0;
      opaque += alpha == 255;
    }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(opaque, sizes[i] * sizes[i] / 2);
  }
}

}  // namespace
}  // namespace driver
