// The shipping files as the system reads them: the 32-bit launcher.exe that players get and its
// x86_64 twin of the same configuration. Header (machine, subsystem, address-space protections,
// imports, symbols) and resources (version record, manifest, icon group).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ui/win32/driver.h"

namespace driver {
namespace {

struct ShippingFile {
  const char* name;
  fs::path (*path)();
  WORD machine;
  WORD optional_magic;
};

const ShippingFile kShippingFiles[] = {
    {"Shipped32Bit", ShippedExe, IMAGE_FILE_MACHINE_I386, IMAGE_NT_OPTIONAL_HDR32_MAGIC},
    {"Tested64Bit", TwinExe, IMAGE_FILE_MACHINE_AMD64, IMAGE_NT_OPTIONAL_HDR64_MAGIC},
};

void PrintTo(const ShippingFile& file, std::ostream* out) { *out << file.name; }

class LauncherResources : public ::testing::TestWithParam<ShippingFile> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(LauncherPath()))
        << Utf8(LauncherPath()) << " is missing: build the win32 preset before running these tests";
  }
  static std::wstring LauncherPath() { return GetParam().path().wstring(); }
};

struct ModuleFreer {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using Module = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

Module LoadAsData(const std::wstring& path) {
  return Module(
      LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

std::string_view ResourceBytes(HMODULE module, const wchar_t* type, const wchar_t* name) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  return {static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found)};
}

// The project's version (CMakeLists.txt) as Windows writes it: four numbers of 16 bits.
struct FileVersion {
  std::wstring text;
  DWORD high = 0;  // the first two numbers
  DWORD low = 0;   // the last two
};

FileVersion ProjectVersion() {
  const std::string text = VORNA_FILE_VERSION;
  unsigned parts[4] = {};
  char end = 0;
  const int read =
      std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &end);
  EXPECT_EQ(read, 4) << "not four numbers: " << text;
  return {std::wstring(text.begin(), text.end()), parts[0] << 16 | parts[1], parts[2] << 16 | parts[3]};
}

TEST_P(LauncherResources, VersionRecordNamesTheProgram) {
  const std::wstring path = LauncherPath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> record(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, record.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  const FileVersion version = ProjectVersion();
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, version.high);
  EXPECT_EQ(fixed->dwFileVersionLS, version.low);
  EXPECT_EQ(fixed->dwProductVersionMS, version.high);
  EXPECT_EQ(fixed->dwProductVersionLS, version.low);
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

  const std::pair<const wchar_t*, std::wstring> fields[] = {
      {L"FileVersion", version.text},
      {L"ProductVersion", version.text},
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

// The studio's names in the version record (cmake/VornaVersion.cmake): the shipping files carry the
// ones the build was configured with, by default none, so that their record holds the fields above
// and no CompanyName or LegalCopyright at all; a program of this build carries the launcher's
// resources made with sample names that a resource script has to escape (tests/ui/win32).
struct StudioNames {
  const char* name;
  fs::path (*path)();
  const char* company_name;  // UTF-8; empty: the record has no such entry
  const char* legal_copyright;
};

fs::path SampleRecordExe() { return BuildPath(VORNA_SAMPLE_RECORD_EXE); }

const StudioNames kStudioNames[] = {
    {"Shipped32Bit", ShippedExe, VORNA_COMPANY_NAME, VORNA_LEGAL_COPYRIGHT},
    {"Tested64Bit", TwinExe, VORNA_COMPANY_NAME, VORNA_LEGAL_COPYRIGHT},
    {"SampleNames", SampleRecordExe, VORNA_SAMPLE_COMPANY_NAME, VORNA_SAMPLE_LEGAL_COPYRIGHT},
};

void PrintTo(const StudioNames& names, std::ostream* out) { *out << names.name; }

class VersionRecordStudioNames : public ::testing::TestWithParam<StudioNames> {};

TEST_P(VersionRecordStudioNames, HoldEachNameGivenAndNoEntryForAnEmptyOne) {
  const std::wstring path = GetParam().path().wstring();
  ASSERT_TRUE(fs::exists(path)) << Utf8(path) << " is missing: build the win32 and win64 presets";
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> record(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, record.data()));

  const std::pair<const wchar_t*, std::string> fields[] = {
      {L"CompanyName", GetParam().company_name},
      {L"LegalCopyright", GetParam().legal_copyright},
  };
  for (const auto& [field, value] : fields) {
    wchar_t* text = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904E4\\") + field;
    const bool found = VerQueryValueW(record.data(), query.c_str(), reinterpret_cast<void**>(&text), &length);
    if (value.empty()) {
      EXPECT_FALSE(found) << Utf8(field) << " is in the record: " << (found ? Utf8(text) : "");
    } else {
      ASSERT_TRUE(found) << Utf8(field);
      EXPECT_EQ(std::wstring(text), Wide(value)) << Utf8(field);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, VersionRecordStudioNames, ::testing::ValuesIn(kStudioNames),
                         [](const ::testing::TestParamInfo<StudioNames>& names) { return names.param.name; });

TEST_P(LauncherResources, ManifestAsksForCommonControls6AsInvokerAndDpiAwareness) {
  const Module module = LoadAsData(LauncherPath());
  ASSERT_TRUE(module);
  const std::string manifest(ResourceBytes(module.get(), RT_MANIFEST, MAKEINTRESOURCEW(1)));
  ASSERT_FALSE(manifest.empty());
  // The manifest's own identity (launcher.manifest names it), not a product name.
  const std::string identity_start = R"(<assemblyIdentity type="win32" name="Vorna Launcher" version=")";
  const std::string identity = identity_start + VORNA_FILE_VERSION + R"(" processorArchitecture="*"/>)";
  const char* parts[] = {
      identity.c_str(),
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

TEST_P(LauncherResources, IconGroupHoldsFourSizesTheLargestAsPng) {
  const Module module = LoadAsData(LauncherPath());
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

// The file's headers, read from its bytes as the loader reads them.
class PeFile {
 public:
  explicit PeFile(std::string bytes) : bytes_(std::move(bytes)) {}

  template <class T>
  const T* At(std::size_t offset) const {
    if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) return nullptr;
    return reinterpret_cast<const T*>(bytes_.data() + offset);
  }
  const IMAGE_DOS_HEADER* Dos() const { return At<IMAGE_DOS_HEADER>(0); }
  std::size_t NtOffset() const { return static_cast<std::size_t>(Dos()->e_lfanew); }
  const IMAGE_FILE_HEADER* File() const { return At<IMAGE_FILE_HEADER>(NtOffset() + sizeof(DWORD)); }
  std::size_t OptionalOffset() const { return NtOffset() + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER); }
  WORD OptionalMagic() const { return *At<WORD>(OptionalOffset()); }

  // The fields that sit at different places in the 32- and the 64-bit optional header.
  template <class Header>
  const Header* Optional() const {
    return At<Header>(OptionalOffset());
  }
  WORD Subsystem() const {
    return Is64() ? Optional<IMAGE_OPTIONAL_HEADER64>()->Subsystem
                  : Optional<IMAGE_OPTIONAL_HEADER32>()->Subsystem;
  }
  WORD DllCharacteristics() const {
    return Is64() ? Optional<IMAGE_OPTIONAL_HEADER64>()->DllCharacteristics
                  : Optional<IMAGE_OPTIONAL_HEADER32>()->DllCharacteristics;
  }
  IMAGE_DATA_DIRECTORY Directory(int index) const {
    return Is64() ? Optional<IMAGE_OPTIONAL_HEADER64>()->DataDirectory[index]
                  : Optional<IMAGE_OPTIONAL_HEADER32>()->DataDirectory[index];
  }

  // The file offset of a relative virtual address; 0 when no section holds it.
  std::size_t OffsetOf(DWORD rva) const {
    const std::size_t sections = OptionalOffset() + File()->SizeOfOptionalHeader;
    for (WORD i = 0; i < File()->NumberOfSections; ++i) {
      const auto* section = At<IMAGE_SECTION_HEADER>(sections + i * sizeof(IMAGE_SECTION_HEADER));
      if (!section) return 0;
      const DWORD size = std::max(section->Misc.VirtualSize, section->SizeOfRawData);
      if (rva >= section->VirtualAddress && rva < section->VirtualAddress + size)
        return rva - section->VirtualAddress + section->PointerToRawData;
    }
    return 0;
  }

  // The names of the DLLs the file imports from, in lower case.
  std::vector<std::string> ImportedDlls() const {
    std::vector<std::string> names;
    const IMAGE_DATA_DIRECTORY imports = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
    for (std::size_t offset = OffsetOf(imports.VirtualAddress); offset != 0;
         offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
      const auto* entry = At<IMAGE_IMPORT_DESCRIPTOR>(offset);
      if (!entry || entry->Name == 0) break;
      const std::size_t name = OffsetOf(entry->Name);
      if (name == 0 || name >= bytes_.size()) break;
      std::string dll(bytes_.c_str() + name);
      std::transform(dll.begin(), dll.end(), dll.begin(), [](unsigned char c) { return std::tolower(c); });
      names.push_back(dll);
    }
    return names;
  }

 private:
  bool Is64() const { return OptionalMagic() == IMAGE_NT_OPTIONAL_HDR64_MAGIC; }
  std::string bytes_;
};

// What each shipping file imports, exactly, and why each may be. Only DLLs that every Windows from
// Vista on carries, and that the loader takes from the system whatever the search (none of them can
// be stood in for by a DLL of the same name in the launcher's folder): anything else (the C++ or
// GCC runtime, a thread library) would have to travel beside launcher.exe, or be looked for there.
// And none of those the program loads only when it needs them, from the system folder (COM's ole32,
// oleacc and oleaut32 for the controls' annotations, shell32 for the player's folder, XInput, uxtheme
// for the drawn check boxes): a static import would load them on the Autostart path too, which
// makes no window.
struct AllowedImport {
  const char* dll;
  const char* why;
};
constexpr char kKnownDll[] = "a KnownDLL: mapped from the system's own section, never searched for";
const AllowedImport kAllowedImports[] = {
    {"advapi32.dll", kKnownDll},
    {"comctl32.dll",
     "version 6 of the common controls, side by side: the manifest names it, so the loader takes it from "
     "the system's assembly store before any search"},
    {"gdi32.dll", kKnownDll},
    {"kernel32.dll", kKnownDll},
    {"msvcrt.dll", kKnownDll},
    {"user32.dll", kKnownDll},
};

TEST_P(LauncherResources, HeaderIsAProtectedGuiProgramOfItsMachineImportingExactlyItsSystemDlls) {
  const PeFile file(ReadBytes(LauncherPath()));
  ASSERT_NE(file.Dos(), nullptr);
  ASSERT_EQ(file.Dos()->e_magic, IMAGE_DOS_SIGNATURE);
  ASSERT_NE(file.File(), nullptr);
  ASSERT_EQ(*file.At<DWORD>(file.NtOffset()), static_cast<DWORD>(IMAGE_NT_SIGNATURE));
  EXPECT_EQ(file.File()->Machine, GetParam().machine);
  ASSERT_EQ(file.OptionalMagic(), GetParam().optional_magic);
  EXPECT_EQ(file.Subsystem(), IMAGE_SUBSYSTEM_WINDOWS_GUI);

  // Address-space layout randomisation needs the relocations to be there too.
  EXPECT_TRUE(file.DllCharacteristics() & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE);
  EXPECT_TRUE(file.DllCharacteristics() & IMAGE_DLLCHARACTERISTICS_NX_COMPAT);
  EXPECT_GT(file.Directory(IMAGE_DIRECTORY_ENTRY_BASERELOC).Size, 0u);

  // Stripped: no symbol table.
  EXPECT_EQ(file.File()->PointerToSymbolTable, 0u);
  EXPECT_EQ(file.File()->NumberOfSymbols, 0u);

  std::vector<std::string> dlls = file.ImportedDlls();
  std::sort(dlls.begin(), dlls.end());
  std::vector<std::string> allowed;
  for (const AllowedImport& import : kAllowedImports) allowed.push_back(import.dll);
  EXPECT_EQ(dlls, allowed) << "each import needs a row of kAllowedImports that says why it is safe";
}

INSTANTIATE_TEST_SUITE_P(ShippingFiles, LauncherResources, ::testing::ValuesIn(kShippingFiles),
                         [](const ::testing::TestParamInfo<ShippingFile>& file) { return file.param.name; });

}  // namespace
}  // namespace driver
