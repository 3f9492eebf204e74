// The file services' Windows rules: sharing modes, attributes and other programs' handles.
#include <windows.h>
// <windows.h> makes ReplaceFile a macro for ReplaceFileW; the name here is sys::ReplaceFile.
#undef ReplaceFile

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "launch/error.h"
#include "launch/product.h"
#include "support/error_of.h"
#include "support/temp_folder.h"
#include "system/file_support.h"
#include "system/files.h"
#include "system/files_testing.h"
#include "system/host_services.h"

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

// A scanner's look at a file: read access, sharing reading only, as on-access virus scanners, the
// search indexer and sync clients open a file that was just written. Let go by another thread after
// a set time, or by LetGo.
class ScannerHold {
 public:
  ScannerHold() = default;
  ScannerHold(const ScannerHold&) = delete;
  ScannerHold& operator=(const ScannerHold&) = delete;
  ~ScannerHold() { LetGo(); }

  // Opens `path` now, sharing `share`; another thread closes it after `hold`, or LetGo does when
  // there is none.
  void Take(const std::string& path, std::optional<std::chrono::milliseconds> hold,
            DWORD share = FILE_SHARE_READ) {
    handle_ = ::CreateFileW(test_support::FsPath(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle_, INVALID_HANDLE_VALUE) << path;
    if (hold) {
      letter_go_ = std::thread([this, hold] {
        std::this_thread::sleep_for(*hold);
        Close();
      });
    }
  }

  void LetGo() {
    if (letter_go_.joinable())
      letter_go_.join();
    else
      Close();
  }

  // Whether the holder has begun to let go: a store that ends while this is false was not held up.
  bool LettingGo() const { return letting_go_; }

 private:
  void Close() {
    if (handle_ == INVALID_HANDLE_VALUE) return;
    letting_go_ = true;
    ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::atomic<bool> letting_go_{false};
  std::thread letter_go_;
};

// Which file a scanner holds, and when it takes it: before the store begins (the first step that
// meets it is the write probe of the settings file, or the delete of a temporary file left behind),
// or right before the move (the store's fault hook).
// `error` is the refusal once the holder holds on past the store's patience.
struct Hold {
  const char* what;
  const char* file;  // in the test's folder
  bool before_the_move;
  DWORD error;
};

const Hold kHolds[] = {
    {"the settings file, from before the store", "launcher.ini", false, ERROR_SHARING_VIOLATION},
    // Its delete refused, the temporary file cannot be created anew.
    {"a temporary file left behind, from before the store", "launcher.ini.tmp", false, ERROR_FILE_EXISTS},
    {"the temporary file, right before the move", "launcher.ini.tmp", true, ERROR_SHARING_VIOLATION},
    {"the settings file, right before the move", "launcher.ini", true, ERROR_ACCESS_DENIED},
};

// Stores kNew over kOld in `dir` while `scanner` holds the file of `hold` (a temporary file left
// behind is written first where that is the one held); counts the store's pauses in `pauses`.
void StoreWhileHeld(const test_support::TempFolder& dir, const Hold& hold, ScannerHold& scanner,
                    std::optional<std::chrono::milliseconds> time, int& pauses) {
  const std::string ini = dir / "launcher.ini";
  const std::string held = dir / hold.file;
  WriteBytes(ini, kOld);
  if (held != ini && !hold.before_the_move) WriteBytes(held, "left by a store that was killed");
  StoreFaults faults;
  faults.pausing = [&pauses] { ++pauses; };
  if (hold.before_the_move)
    faults.before_replace = [&] { scanner.Take(held, time); };
  else
    scanner.Take(held, time);
  ReplaceFileWithFaults(ini, kNew, faults);
}

DWORD Attributes(const std::string& path) { return ::GetFileAttributesW(test_support::FsPath(path).c_str()); }

// Held past the patience of each (about 2 s apiece).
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

// The read before a store (and at the start) waits out a hold that shares nothing, as the store
// does: let go after 300 ms, the read gets the whole file; held past the store's patience, it
// reports the sharing violation.
TEST(FilesWin32, AHoldOnTheFileIsWaitedForByTheReadAsByTheStore) {
  for (const bool past_the_bound : {false, true}) {
    SCOPED_TRACE(past_the_bound ? "past the bound" : "for 300 ms");
    test_support::TempFolder dir;
    const std::string ini = dir / "launcher.ini";
    WriteBytes(ini, kOld);
    ScannerHold holder;
    holder.Take(ini, past_the_bound ? std::nullopt : std::optional(std::chrono::milliseconds(300)), 0);
    std::optional<std::string> bytes;
    const std::string error = ErrorOf([&] { bytes = ReadFileIfExists(ini); });
    if (past_the_bound) {
      EXPECT_EQ(error, "Unable to open file \"" + ini + "\": " + SystemErrorText(ERROR_SHARING_VIOLATION));
    } else {
      EXPECT_EQ(error, "(no error)");
      EXPECT_EQ(bytes, kOld);
      EXPECT_TRUE(holder.LettingGo()) << "the read ended while the file was still held";
    }
    holder.LetGo();
  }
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

// Each hold twice, in a fresh folder each time: let go after 300 ms, and held until the store gives
// up (then let go, and the next store cleans up).
TEST(FilesWin32, AScannersHoldIsWaitedForWithinTheBoundAndReportedPastIt) {
  for (const Hold& hold : kHolds) {
    for (const bool past_the_bound : {false, true}) {
      SCOPED_TRACE(std::string(hold.what) + (past_the_bound ? ", past the bound" : ", for 300 ms"));
      test_support::TempFolder dir;
      const std::string ini = dir / "launcher.ini";
      ScannerHold scanner;
      const std::optional<std::chrono::milliseconds> time =
          past_the_bound ? std::nullopt : std::optional(std::chrono::milliseconds(300));
      int pauses = 0;
      const std::string error = ErrorOf([&] { StoreWhileHeld(dir, hold, scanner, time, pauses); });
      EXPECT_GT(pauses, 0) << "the store did not wait for the holder";
      if (past_the_bound) {
        EXPECT_EQ(error,
                  "Unable to create file \"" + ini + "\": " + SystemErrorText(static_cast<int>(hold.error)));
        EXPECT_EQ(ReadBytes(ini), kOld);
        scanner.LetGo();
        ReplaceFile(ini, kNew);
      } else {
        EXPECT_EQ(error, "(no error)");
        EXPECT_TRUE(scanner.LettingGo()) << "the store ended while the file was still held";
        scanner.LetGo();
      }
      EXPECT_EQ(ReadBytes(ini), kNew);
      EXPECT_EQ(test_support::FolderNames(dir.Path()), Names{"launcher.ini"});
    }
  }
}

TEST(FilesWin32, RefusalsThatWaitingCannotChangeAnswerAtOnce) {
  struct Case {
    const char* what;
    void (*make)(const test_support::TempFolder& dir);
    std::string text;  // the cause the report gives
  };
  const Case cases[] = {
      {"the read-only attribute",
       [](const test_support::TempFolder& dir) { test_support::SetReadOnly(dir / "launcher.ini", true); },
       SystemErrorText(ERROR_ACCESS_DENIED)},
      {"a folder at the path",
       [](const test_support::TempFolder& dir) {
         std::filesystem::remove(test_support::FsPath(dir / "launcher.ini"));
         std::filesystem::create_directory(test_support::FsPath(dir / "launcher.ini"));
       },
       std::strerror(EISDIR)},  // named as what it is, not as a right the player lacks
      {"a folder at the temporary file's path",
       [](const test_support::TempFolder& dir) {
         std::filesystem::create_directory(test_support::FsPath(dir / "launcher.ini.tmp"));
       },
       SystemErrorText(ERROR_FILE_EXISTS)},
      {"a read-only temporary file left behind",
       [](const test_support::TempFolder& dir) {
         WriteBytes(dir / "launcher.ini.tmp", kOld);
         test_support::SetReadOnly(dir / "launcher.ini.tmp", true);
       },
       SystemErrorText(ERROR_FILE_EXISTS)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempFolder dir;
    const std::string ini = dir / "launcher.ini";
    WriteBytes(ini, kOld);
    c.make(dir);
    const Names before = test_support::FolderNames(dir.Path());
    int pauses = 0;
    StoreFaults faults;
    faults.pausing = [&pauses] { ++pauses; };
    EXPECT_EQ(ErrorOf([&] { ReplaceFileWithFaults(ini, kNew, faults); }),
              "Unable to create file \"" + ini + "\": " + c.text);
    EXPECT_EQ(pauses, 0) << "the store waited for a refusal that stays";
    EXPECT_EQ(test_support::FolderNames(dir.Path()), before);
    for (const std::string& name : before)
      if (!std::filesystem::is_directory(test_support::FsPath(dir / name)))
        test_support::SetReadOnly(dir / name, false);
    if (!std::filesystem::is_directory(test_support::FsPath(ini))) {
      EXPECT_EQ(ReadBytes(ini), kOld);
    }
  }
}

// The player's own settings folder: the local application data of the player's profile, as the
// environment names it too, then the product's folder.
TEST(PlayerSettingsFolder, IsTheLocalApplicationDataAndTheProductsFolder) {
  wchar_t local[MAX_PATH] = {};
  ASSERT_GT(::GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH), 0u);
  std::string expected = test_support::Utf8(std::filesystem::path(local));
  if (expected.back() != '\\') expected += '\\';
  expected += std::string(launch::kSettingsFolderName) + "\\";
  EXPECT_EQ(PlayerSettingsFolder(), expected);
}

}  // namespace
}  // namespace sys
