// The file services' Windows rules: sharing modes and attributes.
#include <windows.h>
// <windows.h> makes ReplaceFile a macro for ReplaceFileW; the name here is sys::ReplaceFile.
#undef ReplaceFile

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch/error.h"
#include "support/error_of.h"
#include "support/temp_folder.h"
#include "system/files.h"

namespace sys {
namespace {

using test_support::ErrorOf;
using test_support::ReadBytes;
using test_support::WriteBytes;

using Names = std::vector<std::string>;

const std::string kOld = "[Settings]\r\nWindowed=0\r\n";
const std::string kNew = "[Settings]\r\nWindowed=1\r\n";

// Another program's handle on a file, held for the life of the object.
class OtherHandle {
 public:
  OtherHandle(const std::string& path, DWORD access, DWORD share)
      : handle_(::CreateFileW(test_support::FsPath(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  OtherHandle(const OtherHandle&) = delete;
  OtherHandle& operator=(const OtherHandle&) = delete;
  ~OtherHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

DWORD Attributes(const std::string& path) { return ::GetFileAttributesW(test_support::FsPath(path).c_str()); }

TEST(FilesWin32, AFileHeldOpenWithoutSharingCanBeNeitherReadNorStored) {
  test_support::TempFolder dir;
  const std::string ini = dir / "launcher.ini";
  WriteBytes(ini, kOld);
  {
    const OtherHandle held(ini, GENERIC_READ, 0);
    ASSERT_TRUE(held.Valid());
    EXPECT_TRUE(FileExists(ini));
    const std::string text = SystemErrorText(ERROR_SHARING_VIOLATION);
    EXPECT_EQ(ErrorOf([&] { ReadFileIfExists(ini); }), "Unable to open file \"" + ini + "\": " + text);
    EXPECT_EQ(ErrorOf([&] { ReplaceFile(ini, kNew); }), "Unable to create file \"" + ini + "\": " + text);
    EXPECT_EQ(test_support::FolderNames(dir.Path()), Names{"launcher.ini"});
  }
  EXPECT_EQ(ReadBytes(ini), kOld);
  ReplaceFile(ini, kNew);
  EXPECT_EQ(ReadBytes(ini), kNew);
}

TEST(FilesWin32, OthersMayReadWhileTheFileIsReadButNotWrite) {
  test_support::TempFolder dir;
  const std::string ini = dir / "launcher.ini";
  WriteBytes(ini, kOld);
  {
    const OtherHandle reader(ini, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(reader.Valid());
    EXPECT_EQ(ReadFileIfExists(ini), kOld);
  }
  {
    const OtherHandle writer(ini, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.Valid());
    EXPECT_EQ(ErrorOf([&] { ReadFileIfExists(ini); }),
              "Unable to open file \"" + ini + "\": " + SystemErrorText(ERROR_SHARING_VIOLATION));
  }
}

TEST(FilesWin32, StoreKeepsTheTargetsAttributes) {
  test_support::TempFolder dir;
  const std::string ini = dir / "launcher.ini";
  const DWORD kinds[] = {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM,
                         FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM};
  for (const DWORD kept : kinds) {
    WriteBytes(ini, kOld);
    ASSERT_TRUE(::SetFileAttributesW(test_support::FsPath(ini).c_str(), kept));
    ReplaceFile(ini, kNew);
    EXPECT_EQ(Attributes(ini) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), kept);
    EXPECT_EQ(ReadBytes(ini), kNew);
    ASSERT_TRUE(::SetFileAttributesW(test_support::FsPath(ini).c_str(), FILE_ATTRIBUTE_NORMAL));
  }
  EXPECT_EQ(test_support::FolderNames(dir.Path()), Names{"launcher.ini"});
}

}  // namespace
}  // namespace sys
