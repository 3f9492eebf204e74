#include "ui/settings_io.h"

#include <utility>

#include "launch/error.h"
#include "launch/ini_store.h"
#include "launch/settings_ini.h"

namespace ui {

namespace {

launch::IniStore Model(const std::optional<std::string>& bytes) {
  if (!bytes) return launch::IniStore::Load(std::nullopt);
  return launch::IniStore::Load(std::string_view(*bytes));
}

// The look at the player's file, and the launcher's folder asked only when the rule needs it.
launch::SettingsPlace Settle(const SettingsDisk& disk, const std::string& beside, std::string player) {
  const bool player_file_exists = !player.empty() && disk.FileExists(player);
  return launch::SettingsPlace(beside, std::move(player), player_file_exists,
                               [&] { return disk.FolderTakesNewFile(beside); });
}

}  // namespace

SettingsFile::SettingsFile(SettingsDisk& disk, std::string beside, std::string player)
    : disk_(disk), place_(Settle(disk, beside, std::move(player))) {}

std::optional<std::string> SettingsFile::Content(const std::string& path) const {
  std::optional<std::string> bytes = disk_.ReadFile(path);
  if (!bytes && place_.StartsFromBeside(path)) bytes = disk_.ReadFile(place_.Beside());
  return bytes;
}

void SettingsFile::StoreAt(const std::string& path, const View& view) {
  launch::IniStore settings_ini = Model(Content(path));
  // The eight stores before the last are read by nothing: only the last one reaches the disk.
  launch::WriteSettings(settings_ini, view);
  disk_.StoreFile(path, settings_ini.StoredBytes());
}

void SettingsFile::Store(const View& view) {
  try {
    StoreAt(place_.Path(), view);
    return;
  } catch (const launch::FileCreateError& error) {
    if (!error.FolderClosed() || !place_.CanMoveToPlayerFile()) throw;
  }
  StoreAt(place_.Player(), view);
  place_.MoveToPlayerFile();
}

void ReadSettings(View& view, const SettingsFile& file) { launch::ReadSettings(Model(file.Read()), view); }

void WriteSettings(const View& view, SettingsFile& file) { file.Store(view); }

void ApplyFirstRunRule(View& view, SettingsFile& file) {
  if (!file.Exists()) WriteSettings(view, file);
  ReadSettings(view, file);
}

}  // namespace ui
