// What the settings writer (settings_writer.cpp) stores, shared with the kill test that predicts
// the file's possible contents.
#pragma once

#include <string>
#include <utility>

#include "launch/settings.h"
#include "ui/settings_io.h"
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

// The controls of a window holding `settings`, for ui::WriteSettings.
class ValueView : public ui::View {
 public:
  explicit ValueView(launch::LaunchSettings settings) : settings_(std::move(settings)) {}
  bool Flag(launch::Setting setting) const override { return settings_.Flag(setting); }
  void SetFlag(launch::Setting setting, bool checked) override { settings_.SetFlag(setting, checked); }
  std::string Text(launch::Setting setting) const override { return settings_.Text(setting); }
  void SetText(launch::Setting setting, const std::string& text) override {
    settings_.SetText(setting, text);
  }
  bool Enabled() const override { return true; }
  void SetEnabled(bool /*enabled*/) override {}
  void SetLaunchEnabled(bool /*enabled*/) override {}
  void Close() override {}

 private:
  launch::LaunchSettings settings_;
};

// The launcher's store of `settings` into the file at `path`: what its window does on closing.
inline void StoreSettings(const launch::LaunchSettings& settings, const std::string& path) {
  ui::WriteSettings(ValueView(settings), path);
}

}  // namespace reliability
