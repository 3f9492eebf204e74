#include "ui/settings_io.h"

#include <utility>

#include "launch/error.h"
#include "launch/ini_store.h"
#include "launch/settings_ini.h"

namespace ui {

namespace {

// The one look for the player's file.
launch::SettingsPlace FindPlace(const SettingsDisk& disk, std::string beside, std::string player) {
  const bool player_file_exists = !player.empty() && disk.FileExists(player);
  return launch::SettingsPlace(std::move(beside), std::move(player), player_file_exists);
}

launch::IniStore LoadStore(const SettingsFile& file) {
  const std::optional<std::string> bytes = file.Read();
  if (!bytes) return launch::IniStore::Load(std::nullopt);
  return launch::IniStore::Load(std::string_view(*bytes));
}

}  // namespace

SettingsFile::SettingsFile(SettingsDisk& disk, std::string beside, std::string player)
    : disk_(disk), place_(FindPlace(disk, std::move(beside), std::move(player))) {}

void SettingsFile::Store(std::string_view bytes) {
  try {
    disk_.StoreFile(place_.Path(), bytes);
    return;
  } catch (const launch::FileCreateError& error) {
    if (!error.FolderClosed() || !place_.CanMoveToPlayerFile()) throw;
  }
  disk_.StoreFile(place_.Player(), bytes);
  place_.MoveToPlayerFile();
}

void ReadSettings(View& view, const SettingsFile& file) { launch::ReadSettings(LoadStore(file), view); }

void WriteSettings(const View& view, SettingsFile& file) {
  launch::IniStore settings_ini = LoadStore(file);
  launch::WriteSettings(settings_ini, view);
  // The eight stores before the last are read by nothing: only the last one reaches the disk.
  file.Store(settings_ini.StoredBytes());
}

void ApplyFirstRunRule(View& view, SettingsFile& file) {
  if (!file.Exists()) WriteSettings(view, file);
  ReadSettings(view, file);
}

}  // namespace ui
