// A launcher's folder for one test: a folder with a blank in its name inside a fresh TempFolder
// (whose name has a non-ASCII letter), so that every path the launcher builds from its own goes
// through the conversions; removed with its content at the end. The files in it are the launcher's
// own names: the game, the settings file, the stub game's report.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/product_names.h"
#include "support/temp_folder.h"
#include "tools/stub_report.h"

namespace test_support {

class LauncherFolder {
 public:
  explicit LauncherFolder(std::string_view name = "launcher folder")
      : folder_(outside_.FsPath() / FsPath(name)) {
    std::filesystem::create_directories(folder_);
  }
  LauncherFolder(const LauncherFolder&) = delete;
  LauncherFolder& operator=(const LauncherFolder&) = delete;

  const std::filesystem::path& Path() const { return folder_; }
  // The folder's parent: a place to start the launcher from that is not its folder.
  std::filesystem::path Outside() const { return outside_.FsPath(); }
  // The folder with its final separator, as the launcher's ExeDir has it.
  std::string ExeDir() const { return Utf8(folder_ / ""); }
  std::filesystem::path Launcher() const { return folder_ / "launcher.exe"; }
  std::filesystem::path Game() const { return folder_ / FsPath(kGame); }
  std::filesystem::path Settings() const { return folder_ / "launcher.ini"; }
  std::filesystem::path GameReport() const { return folder_ / stub::kReportName; }
  // A stand-in for the player's own settings folder, with its final separator, not made yet: beside
  // the launcher's folder, so that it goes with it.
  std::string PlayerFolder() const { return Utf8(outside_.FsPath() / "player" / "settings" / ""); }
  std::filesystem::path PlayerSettings() const {
    return outside_.FsPath() / "player" / "settings" / "launcher.ini";
  }

  // A copy of `program` as the launcher (its own file name) or as the game.
  void PutLauncher(const std::filesystem::path& program) const {
    std::filesystem::copy_file(program, Launcher());
  }
  void PutGame(const std::filesystem::path& program) const { std::filesystem::copy_file(program, Game()); }
  // A game file that holds `bytes` (no program: enough for the existence test).
  void PutGameBytes(std::string_view bytes = "game") const { WriteBytes(Utf8(Game()), bytes); }

  std::string SettingsBytes() const { return ReadBytes(Utf8(Settings())); }
  bool HasSettings() const { return std::filesystem::is_regular_file(Settings()); }
  // Makes every store of the settings file fail: a folder stands at its path.
  void BlockSettings() const {
    std::filesystem::remove(Settings());
    std::filesystem::create_directory(Settings());
  }
  void UnblockSettings() const { std::filesystem::remove(Settings()); }

 private:
  TempFolder outside_;
  std::filesystem::path folder_;
};

}  // namespace test_support
