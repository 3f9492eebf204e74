// The settings file and the nine settings between the window's controls and it.
//
// Each operation loads the file it works on afresh into a store of its own and releases it before
// returning, errors included; nothing is kept between operations, so hand edits made meanwhile to
// the settings file count. A store composes its bytes from the file it replaces, loaded at that
// moment: it keeps what that file holds, whichever file the store ends at. The disk is reached only
// through a SettingsDisk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "launch/settings_place.h"
#include "ui/view.h"

namespace ui {

// The settings file's way to the disk: SystemDisk (system_host.h) in the program, which passes each
// call to src/system; a fake that says what each store answers in tests.
class SettingsDisk {
 public:
  virtual ~SettingsDisk() = default;
  // The existence test: a file, or a symbolic link followed once to a file; folders do not count.
  virtual bool FileExists(const std::string& path) const = 0;
  // The whole file, or nullopt when there is none; launch::FileOpenError when it cannot be read
  // (sys::ReadFileIfExists).
  virtual std::optional<std::string> ReadFile(const std::string& path) const = 0;
  // The crash-safe replace of the file by `bytes` (sys::ReplaceFile): a launch::FileCreateError whose
  // FolderClosed() is true when the folder takes no new file, the launch::LaunchError kinds of
  // sys::ReplaceFile for every other failure.
  virtual void StoreFile(const std::string& path, std::string_view bytes) = 0;
  // Whether the folder of the file `path` takes a new file, as a store there would find it
  // (sys::FolderTakesNewFile).
  virtual bool FolderTakesNewFile(const std::string& path) const = 0;
  // The folder of the player's own settings file, with its final separator; empty when the system
  // names none (sys::PlayerSettingsFolder).
  virtual std::string PlayerSettingsFolder() const = 0;
};

// Which file holds the settings (launch::SettingsPlace), and the way to it.
class SettingsFile {
 public:
  // The settings of a launcher whose file beside it is `beside` (ExeDir + IniName) and whose
  // player's own file is `player` (empty: there is none). Settles here, once, which of them is the
  // settings file (launch::SettingsPlace: it looks for the player's file and, only when that
  // exists, asks whether the launcher's folder takes a new file).
  SettingsFile(SettingsDisk& disk, std::string beside, std::string player);

  // The settings file for every read and store, and for the first-run rule's test.
  const std::string& Path() const { return place_.Path(); }
  bool Exists() const { return disk_.FileExists(Path()); }
  // What Path() holds (the file beside while the player's file in use is missing), or nullopt when
  // there is nothing. Throws launch::FileOpenError as SettingsDisk::ReadFile.
  std::optional<std::string> Read() const { return Content(Path()); }

  // Stores at Path() the nine settings of `view` (launch::WriteSettings) in the model of the file
  // it replaces, loaded now. When Path() is the file beside the launcher and its folder takes no
  // new file (launch::FileCreateError::FolderClosed), the store goes to the player's file instead,
  // silently (its missing folders created), written into what that file holds now (the file beside
  // while it is missing), and that is Path() from then on. Throws what reading and
  // SettingsDisk::StoreFile throw otherwise, and for the player's file (its path or folder in the
  // message); Path() is then as it was.
  void Store(const View& view);

 private:
  std::optional<std::string> Content(const std::string& path) const;
  void StoreAt(const std::string& path, const View& view);

  SettingsDisk& disk_;
  launch::SettingsPlace place_;
};

// Sets each control from its key of section "Settings" (launch::ReadSettings), with the control's
// current state as the default. A missing file changes nothing. Throws launch::FileOpenError when
// the file is there but cannot be read; no control has changed then.
void ReadSettings(View& view, const SettingsFile& file);

// Writes the nine settings into section "Settings" of the file the store replaces
// (launch::WriteSettings; everything else in that file kept, in normalised form) and puts the final
// content on disk in one crash-safe store (SettingsFile::Store). Throws what reading and storing
// throw; the file is then as it was.
void WriteSettings(const View& view, SettingsFile& file);

// The first-run rule: when no settings file exists (a folder does not count) it is created from the
// controls by WriteSettings; then ReadSettings, whether or not it existed. An error of WriteSettings
// leaves the rule before ReadSettings.
void ApplyFirstRunRule(View& view, SettingsFile& file);

}  // namespace ui
