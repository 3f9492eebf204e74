/*
 * Runs the existence test, the reading and the storing of files against real files and checks the
 * results on disk. The tests on the FilesTest fixture each get a fresh folder, set the scene with
 * the test_support helpers, call the service and read the outcome back, largely through the same
 * helpers. A store is judged by three things: the target's bytes, the error text, and the names
 * left in the folder, where a forgotten temporary file would show. ReplaceFileWithFaults stores
 * like ReplaceFile but takes a StoreFaults that limits the disk space or runs a hook before the
 * replace.
 */
#include "system/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "launch/error.h"
#include "support/error_of.h"
#include "support/temp_folder.h"
#include "system/file_support.h"
#include "system/files_testing.h"

namespace sys {
namespace {

using test_support::ErrorOf;
using test_support::kSep;
using test_support::ReadBytes;
using test_support::WriteBytes;

using Names = std::vector<std::string>;

// Bytes that no text conversion or line-end translation would leave alone.
const std::string kOld = std::string("old\r\ncontent\n\0\xFF\xFE end", 18);
const std::string kNew = "[Settings]\r\nWindowed=1\r\n";

class FilesTest : public ::testing::Test {
 protected:
  // The whole text expected when the target cannot be written; `path` must be spelled just as it
  // was handed to ReplaceFile, because the text quotes it.
  std::string CreateMessage(const std::string& path, int code) const {
    return "Unable to create file \"" + path + "\": " + SystemErrorText(code);
  }

  // Must stay declared before ini_, whose initializer already joins a name to this folder's path.
  test_support::TempFolder dir_;
  const std::string ini_ = dir_ / "launcher.ini";
};

// ---- existence test ----

TEST_F(FilesTest, ExistenceCountsFilesButNotFolders) {
  WriteBytes(dir_ / "file.ini", kOld);
  WriteBytes(dir_ / "empty.ini", "");
  std::filesystem::create_directory(test_support::FsPath(dir_ / "folder.ini"));
  struct Case {
    std::string path;
    bool exists;
  };
  // The path below file.ini uses a file as a folder, which POSIX reports with another error than a
  // missing name; both must simply count as "does not exist".
  const Case cases[] = {
      {dir_ / "file.ini", true},
      {dir_ / "empty.ini", true},
      {dir_ / "folder.ini", false},
      {dir_ / "missing.ini", false},
      {dir_ / ("missing" + kSep + "file.ini"), false},
      {dir_ / ("file.ini" + kSep + "below.ini"), false},
      {dir_.Path(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
}

TEST_F(FilesTest, ExistenceFollowsASymbolicLinkOnce) {
  WriteBytes(dir_ / "game.exe", kOld);
  std::filesystem::create_directory(test_support::FsPath(dir_ / "folder"));
  struct Case {
    const char* link;
    std::string target;
    bool to_folder;
    bool exists;
  };
  // The order matters: second.exe points at absolute.exe, the link that the first case makes.
  const Case cases[] = {
      {"absolute.exe", dir_ / "game.exe", false, true},
      {"relative.exe", "game.exe", false, true},
      {"to-folder.exe", dir_ / "folder", true, false},
      {"dangling.exe", dir_ / "gone.exe", false, false},
      // The target is itself a link: not followed again, and not a folder.
      {"second.exe", dir_ / "absolute.exe", false, true},
  };
  for (const Case& c : cases) {
    const std::string why = test_support::MakeSymlink(c.target, dir_ / c.link, c.to_folder);
    if (!why.empty()) GTEST_SKIP() << "this system makes no symbolic links: " << why;
    EXPECT_EQ(FileExists(dir_ / c.link), c.exists) << c.link;
  }
}

// ---- reading ----

TEST_F(FilesTest, ReadGivesTheBytesOrNothingWhenThereIsNoFile) {
  WriteBytes(ini_, kOld);
  WriteBytes(dir_ / "empty.ini", "");
  std::filesystem::create_directory(test_support::FsPath(dir_ / "folder.ini"));
  EXPECT_EQ(ReadFileIfExists(ini_), kOld);
  // An empty file gives an empty string, not nullopt, so a caller can tell it from a missing file.
  EXPECT_EQ(ReadFileIfExists(dir_ / "empty.ini"), std::string());
  EXPECT_EQ(ReadFileIfExists(dir_ / "missing.ini"), std::nullopt);
  EXPECT_EQ(ReadFileIfExists(dir_ / "folder.ini"), std::nullopt);
}

TEST_F(FilesTest, ReadGoesThroughASymbolicLink) {
  WriteBytes(dir_ / "real.ini", kOld);
  const std::string why = test_support::MakeSymlink("real.ini", ini_, false);
  if (!why.empty()) GTEST_SKIP() << "this system makes no symbolic links: " << why;
  EXPECT_EQ(ReadFileIfExists(ini_), kOld);
}

TEST_F(FilesTest, ReadOfALargeFileIsWhole) {
  std::string big;
  // Whole lines are added until 196,625 bytes are reached, which ends at 196,634 with key12983.
  // Each line has its own number, so a lost, repeated or swapped block changes the comparison.
  for (int i = 0; big.size() < 3 * 65536 + 17; ++i) big += "key" + std::to_string(i) + "=value\r\n";
  WriteBytes(ini_, big);
  EXPECT_EQ(ReadFileIfExists(ini_), big);
}

// ---- storing ----

TEST_F(FilesTest, StoreCreatesOrReplacesTheFileWithExactlyTheBytes) {
  ReplaceFile(ini_, kOld);
  EXPECT_EQ(ReadBytes(ini_), kOld);
  ReplaceFile(ini_, kNew);  // shorter: nothing of the old content may remain
  EXPECT_EQ(ReadBytes(ini_), kNew);
  // From 24 bytes to none the file has to shrink, so remains of the old content would show here.
  // Storing nothing must still leave a file.
  ReplaceFile(ini_, "");
  EXPECT_EQ(ReadBytes(ini_), "");
  EXPECT_TRUE(FileExists(ini_));
  EXPECT_EQ(test_support::FolderNames(dir_.Path()), Names{"launcher.ini"});
}

TEST_F(FilesTest, StoreCreatesMissingFolders) {
  const std::string path = dir_ / ("Games" + kSep + "Vorna" + kSep + "launcher.ini");
  ReplaceFile(path, kNew);
  EXPECT_EQ(ReadBytes(path), kNew);
  EXPECT_EQ(test_support::FolderNames(dir_ / ("Games" + kSep + "Vorna")), Names{"launcher.ini"});
}

TEST_F(FilesTest, StoreReportsAFolderThatCannotBeCreated) {
  // A file stands where a folder of the path should be.
  WriteBytes(dir_ / "Games", kOld);
  // Ends with a separator because the error text quotes the folder that way. It names the whole
  // folder wanted, not Games, the part that is in the way.
  const std::string folder = dir_ / ("Games" + kSep + "Vorna" + kSep);
  EXPECT_EQ(
      ErrorOf([&] { ReplaceFile(folder + "launcher.ini", kNew); }),
      "Could not create directory \"" + folder + "\": " + SystemErrorText(test_support::kFileInTheWayError));
  EXPECT_EQ(ReadBytes(dir_ / "Games"), kOld);
  EXPECT_EQ(test_support::FolderNames(dir_.Path()), Names{"Games"});
}

// Named as what it is on every system ("Is a directory"), not as a right the player lacks.
TEST_F(FilesTest, StoreRefusesAFolderAtThePath) {
  std::filesystem::create_directory(test_support::FsPath(ini_));
  // Uses strerror rather than SystemErrorText, since the expected words are the C library's on
  // every platform and not the system's own message for a code.
  EXPECT_EQ(ErrorOf([&] { ReplaceFile(ini_, kNew); }),
            "Unable to create file \"" + ini_ + "\": " + std::strerror(EISDIR));
  EXPECT_TRUE(std::filesystem::is_directory(test_support::FsPath(ini_)));
  // Empty inside and alone outside: the refused store left no temporary file in the folder or
  // beside it.
  EXPECT_EQ(test_support::FolderNames(ini_), Names{});
  EXPECT_EQ(test_support::FolderNames(dir_.Path()), Names{"launcher.ini"});
}

TEST_F(FilesTest, StoreRefusesAReadOnlyFileEveryTime) {
  WriteBytes(ini_, kOld);
  test_support::SetReadOnly(ini_, true);
  // The second attempt shows that the first one neither cleared the write protection nor left
  // anything that changes the answer. On POSIX a rename over a read-only file succeeds if the
  // folder is writable, so the refusal cannot be left to the rename.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(ErrorOf([&] { ReplaceFile(ini_, kNew); }), CreateMessage(ini_, test_support::kReadOnlyError));
    EXPECT_EQ(ReadBytes(ini_), kOld);
    EXPECT_TRUE(test_support::IsReadOnly(ini_));
    EXPECT_EQ(test_support::FolderNames(dir_.Path()), Names{"launcher.ini"});
  }
  EXPECT_EQ(ReadFileIfExists(ini_), kOld);  // reading it still works
}

TEST_F(FilesTest, StoreThroughASymbolicLinkKeepsTheLink) {
  std::filesystem::create_directory(test_support::FsPath(dir_ / "real"));
  const std::string real = dir_ / ("real" + kSep + "settings.ini");
  WriteBytes(real, kOld);
  struct Case {
    const char* link;
    std::string target;
  };
  const Case cases[] = {
      {"absolute.ini", real},
      {"relative.ini", "real" + kSep + "settings.ini"},
  };
  for (const Case& c : cases) {
    const std::string why = test_support::MakeSymlink(c.target, dir_ / c.link, false);
    if (!why.empty()) GTEST_SKIP() << "this system makes no symbolic links: " << why;
    // The link's name is appended so that the second round cannot pass on the content stored by
    // the first.
    ReplaceFile(dir_ / c.link, kNew + c.link);
    EXPECT_TRUE(test_support::IsSymlink(dir_ / c.link)) << c.link;
    EXPECT_EQ(ReadBytes(real), kNew + c.link);
  }
  EXPECT_EQ(test_support::FolderNames(dir_ / "real"), Names{"settings.ini"});
}

TEST_F(FilesTest, StoreThroughADanglingLinkCreatesItsTarget) {
  const std::string why = test_support::MakeSymlink("created.ini", ini_, false);
  if (!why.empty()) GTEST_SKIP() << "this system makes no symbolic links: " << why;
  // The link exists but its target does not, so the existence test says no while a store must
  // still go through the link.
  EXPECT_FALSE(FileExists(ini_));
  ReplaceFile(ini_, kNew);
  EXPECT_TRUE(test_support::IsSymlink(ini_));
  EXPECT_EQ(ReadBytes(dir_ / "created.ini"), kNew);
}

TEST_F(FilesTest, StoreReplacesATemporaryFileLeftByAnInterruptedStore) {
  WriteBytes(ini_, kOld);
  // The name a store uses for its temporary file, filled here with half-written content that must
  // neither block the store nor end up in the target.
  WriteBytes(ini_ + ".tmp", "half a fi");
  ReplaceFile(ini_, kNew);
  EXPECT_EQ(ReadBytes(ini_), kNew);
  EXPECT_EQ(test_support::FolderNames(dir_.Path()), Names{"launcher.ini"});
}

// ---- injected failures: the target stays whole and no temporary file is left ----

TEST_F(FilesTest, AFullDiskDuringTheWriteLeavesTheTargetAsItWas) {
  // With the 24 bytes of kNew these are 0, 5 and 23: no byte fits, some fit, and all but the last
  // fit.
  const std::size_t spaces[] = {0, 5, kNew.size() - 1};
  for (const std::size_t space : spaces) {
    WriteBytes(ini_, kOld);
    StoreFaults faults;
    faults.disk_space = space;
    EXPECT_EQ(ErrorOf([&] { ReplaceFileWithFaults(ini_, kNew, faults); }), "Stream write error") << space;
    EXPECT_EQ(ReadBytes(ini_), kOld);
    EXPECT_EQ(test_support::FolderNames(dir_.Path()), Names{"launcher.ini"});
  }
  // A disk that takes exactly the bytes is not full.
  StoreFaults faults;
  faults.disk_space = kNew.size();
  ReplaceFileWithFaults(ini_, kNew, faults);
  EXPECT_EQ(ReadBytes(ini_), kNew);
}

TEST_F(FilesTest, AFullDiskDuringTheFirstStoreLeavesNoFile) {
  StoreFaults faults;
  faults.disk_space = 3;
  EXPECT_EQ(ErrorOf([&] { ReplaceFileWithFaults(ini_, kNew, faults); }), "Stream write error");
  EXPECT_EQ(test_support::FolderNames(dir_.Path()), Names{});
}

TEST_F(FilesTest, AFailureBeforeTheReplaceLeavesTheTargetAsItWas) {
  WriteBytes(ini_, kOld);
  StoreFaults faults;
  bool written = false;
  // The hook's exception stands for a failure between writing and replacing. `written` proves that
  // it ran after the write; without it, a hook called too early would pass the test as well.
  faults.before_replace = [&] {
    // The new content is complete beside the target by now.
    written = ReadBytes(ini_ + ".tmp") == kNew;
    throw std::runtime_error("power cut");
  };
  EXPECT_THROW(ReplaceFileWithFaults(ini_, kNew, faults), std::runtime_error);
  EXPECT_TRUE(written);
  EXPECT_EQ(ReadBytes(ini_), kOld);
  EXPECT_EQ(test_support::FolderNames(dir_.Path()), Names{"launcher.ini"});
}

// ---- the system's texts ----

TEST(SystemErrorText, HasNoLineEnd) {
  const std::string text = SystemErrorText(test_support::kReadOnlyError);
  // Must end the test on failure, because back() on an empty string is undefined.
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '\r');
  EXPECT_FALSE(text.starts_with("Unknown error"));
  // A code without a system text falls back to its number, and the check above makes sure that a
  // known code does not take this way.
  EXPECT_EQ(SystemErrorText(123456789), "Unknown error 123456789");
}

}  // namespace
}  // namespace sys
