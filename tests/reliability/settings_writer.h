// What the settings writer (settings_writer.cpp) stores, shared with the kill test that predicts
// the file's possible contents.
#pragma once

#include <string>

#include "launch/settings.h"
#include "ui/settings_io.h"
#include "ui/system_host.h"
#include "ui/view.h"

namespace reliability {

// The writer's bound: far more stores than any kill test waits for.
inline constexpr int kWriterStores = 100000;

// The two sets of values the writer alternates between, first SettingsA.
inline launch::LaunchSettings SettingsA() {
  launch::LaunchSettings settings = launch::DesignedDefaults();
  settings.SetFlag(launch::Setting::Windowed, true);
  settings.SetFlag(launch::Setting::Autostart, true);
  settings.SetText(launch::Setting::Language, "german");
  return settings;
}

inline launch::LaunchSettings SettingsB() {
  launch::LaunchSettings settings = launch::DesignedDefaults();
  settings.SetFlag(launch::Setting::VSync, false);
  settings.SetText(launch::Setting::Resolution, "1280x720");
  settings.SetText(launch::Setting::FPS, "30fps");
  settings.SetText(launch::Setting::Language,
                   "\xC4\x8D"
                   "e\xC5\xA1tina");
  return settings;
}

// The launcher's store of `settings` into the file at `path`: what its window does on closing, with
// no player's file to go to.
inline void StoreSettings(const launch::LaunchSettings& settings, const std::string& path) {
  ui::SystemDisk disk;
  ui::SettingsFile file(disk, path, "");
  ui::WriteSettings(ui::ValuesView(settings), file);
}

}  // namespace reliability
