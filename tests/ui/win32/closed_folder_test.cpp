// The launcher installed where the player may not add a file (Program Files, a read-only mount): its
// settings go to the player's own file, silently, and the file beside it is read and never changed.
//
// Wine run by root passes every permission check, so the closed folder is a read-only mount, which
// refuses root as well: tests/ui/win32/with-closed-folder binds it in a mount namespace of its own,
// with a wineserver of its own there, and names it in VORNA_CLOSED_FOLDER and a writable view of the
// same folder in VORNA_CLOSED_FOLDER_VIEW, through which the test puts the launcher and its files in.
// Without them the cases say why and are skipped.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/product_names.h"
#include "support/temp_folder.h"
#include "tools/stub_report.h"
#include "ui/win32/launcher_fixture.h"

namespace driver {
namespace {

std::optional<fs::path> FolderOf(const char* variable) {
  const char* path = std::getenv(variable);
  return path && *path ? std::optional<fs::path>(BuildPath(path)) : std::nullopt;
}

// Empties `folder` and removes the player's own settings folder, so that each case starts as a fresh
// install on a fresh account: a read-only file that a case shipped too.
void Clear(const fs::path& folder) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(entry.path(), ignored);
  }
  fs::remove_all(PlayerSettings().parent_path(), ignored);
}

class ClosedFolderTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    if (IsSkipped()) return;
    const std::optional<fs::path> closed = FolderOf("VORNA_CLOSED_FOLDER");
    const std::optional<fs::path> view = FolderOf("VORNA_CLOSED_FOLDER_VIEW");
    if (!closed || !view) {
      const char* why = std::getenv("VORNA_NO_CLOSED_FOLDER");
      GTEST_SKIP()
          << "no folder that takes no new file was given (tests/ui/win32/with-closed-folder makes one)"
          << (why ? std::string(": ") + why : std::string());
    }
    closed_ = *closed;
    view_ = *view;
    Clear(view_);
    fs::copy_file(LauncherExe(), view_ / L"launcher.exe");
    launcher_file_ = closed_ / L"launcher.exe";
  }
  void TearDown() override {
    if (!view_.empty()) Clear(view_);
  }

  fs::path Beside() const { return closed_ / L"launcher.ini"; }
  // The game in the closed folder, its report outside it.
  void PutGame() const { fs::copy_file(StubGameExe(), view_ / kGameWide); }
  stub::Report WaitForGameReport() const {
    const std::optional<std::string> bytes =
        test_support::WaitForBytes(reports_.FsPath() / stub::kReportName);
    return bytes ? stub::ReadReport(*bytes) : stub::Report{};
  }
  bool Checked(std::string_view control) const {
    return SendMessageW(Control(control), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  void CloseAndExpectTheEnd() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    EXPECT_EQ(launcher_->WaitForExit(), 0u) << "the close was refused (a report holds it?)";
  }

  fs::path closed_;
  fs::path view_;
  test_support::TempFolder reports_;
  ScopedVariables report_folder_{{Wide(stub::kReportFolderVariable).c_str(), reports_.FsPath().c_str()}};
};

TEST_F(ClosedFolderTest, FirstStartShowsTheWindowWithoutAReportAndAChangeIsThereAtTheNextStart) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_TRUE(NoBox());
  EXPECT_EQ(ReadBytes(PlayerSettings()), SettingsText())
      << "the first run's defaults go to the player's file";
  EXPECT_FALSE(Checked("CheckBox1"));
  Click(Control("CheckBox1"));
  ASSERT_TRUE(WaitFor([&] { return Checked("CheckBox1"); }));
  CloseAndExpectTheEnd();
  EXPECT_EQ(ReadBytes(PlayerSettings()), SettingsText({"Windowed=1"}));
  EXPECT_FALSE(fs::exists(Beside())) << "nothing is written beside the launcher";

  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_TRUE(NoBox());
  EXPECT_TRUE(Checked("CheckBox1")) << "the change was not kept";
  CloseAndExpectTheEnd();
  EXPECT_FALSE(fs::exists(Beside()));
}

TEST_F(ClosedFolderTest, LaunchStartsTheGameOnceAndTheLauncherEnds) {
  PutGame();
  ASSERT_NO_FATAL_FAILURE(Start());
  Click(Control("Button1"));
  EXPECT_EQ(launcher_->WaitForExit(), 0u) << "the launcher did not end (a report holds it?)";
  ASSERT_TRUE(AwaitGamesEnded(launcher_->Id()));
  EXPECT_TRUE(WaitForGameReport().complete) << "the game did not report";
  EXPECT_EQ(stub::StartsBeside(reports_.FsPath()), 1);
  EXPECT_EQ(ReadBytes(PlayerSettings()), SettingsText());
  EXPECT_FALSE(fs::exists(Beside()));
}

TEST_F(ClosedFolderTest, AShippedReadOnlyFileWithAutostartStartsTheGameWithItsValues) {
  PutGame();
  const std::string shipped = SettingsText({"Autostart=1", "Resolution=1280x720"});
  WriteBytes(view_ / L"launcher.ini", shipped);
  fs::permissions(view_ / L"launcher.ini", fs::perms::owner_write, fs::perm_options::remove);
  StartProcessOnly();
  bool had_window = false;
  WaitFor([&] {
    for (HWND window : TopLevelWindows(launcher_->Id()))
      if (IsWindowVisible(window)) had_window = true;
    return !launcher_->Running();
  });
  EXPECT_EQ(launcher_->WaitForExit(), 0u);
  EXPECT_FALSE(had_window) << "a window or a report was shown";
  const stub::Report game = WaitForGameReport();
  ASSERT_TRUE(game.complete) << "the game did not report";
  EXPECT_EQ(game.command_line, Utf8(closed_.wstring()) + "\\" + test_support::kGame +
                                   " -width 1280 -height 720 -60fps -language english -vsync ");
  EXPECT_EQ(ReadBytes(Beside()), shipped) << "the shipped file is never changed";
  EXPECT_EQ(ReadBytes(PlayerSettings()), shipped) << "its values are the player's from now on";
}

// Two installs share the player's file: this one, whose folder takes no new file, keeps its
// settings there; a second one in a folder the player may write keeps its own file beside it, and
// taking turns neither reads nor writes the other's.
TEST_F(ClosedFolderTest, AWritableInstallKeepsItsOwnFileBesideThePlayersFile) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Click(Control("CheckBox1"));
  ASSERT_TRUE(WaitFor([&] { return Checked("CheckBox1"); }));
  CloseAndExpectTheEnd();
  const std::string players = ReadBytes(PlayerSettings());
  ASSERT_EQ(players, SettingsText({"Windowed=1"}));

  const std::string own = SettingsText({"NoMusic=1"});
  WriteBytes(folder_.Settings(), own);
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE(turn);
    launcher_file_ = folder_.Launcher();
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(NoBox());
    EXPECT_FALSE(Checked("CheckBox1")) << "not the other install's choice";
    EXPECT_TRUE(Checked("CheckBox6")) << "its own file was not read";
    CloseAndExpectTheEnd();
    EXPECT_EQ(ReadBytes(folder_.Settings()), own);
    EXPECT_EQ(ReadBytes(PlayerSettings()), players) << "the player's file is the other install's";

    launcher_file_ = closed_ / L"launcher.exe";
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(Checked("CheckBox1"));
    EXPECT_FALSE(Checked("CheckBox6"));
    CloseAndExpectTheEnd();
    EXPECT_FALSE(fs::exists(Beside()));
  }
}

}  // namespace
}  // namespace driver
