/*
 * Carries the settings between the view and the INI file by walking the table launch::kSettings,
 * where each entry's kind picks the flag or the text accessors. Both directions start from a store
 * loaded from the file, so a write edits the existing content rather than building it anew. The
 * first-run rule joins them: a write when there is no file, then a read.
 */
#include "ui/settings_io.h"

#include <optional>

#include "launch/ini_store.h"
#include "launch/settings.h"
#include "system/files.h"

namespace ui {

namespace {

// An empty file is not a missing one: it reaches Load as a text of length zero, a missing one as
// nullopt.
launch::IniStore LoadStore(const std::string& settings_path) {
  const std::optional<std::string> bytes = sys::ReadFileIfExists(settings_path);
  if (!bytes) return launch::IniStore::Load(std::nullopt);
  return launch::IniStore::Load(std::string_view(*bytes));
}

}  // namespace

void ReadSettings(View& view, const std::string& settings_path) {
  const launch::IniStore settings_ini = LoadStore(settings_path);
  for (const launch::SettingInfo& info : launch::kSettings) {
    if (info.kind == launch::SettingKind::Flag)
      view.SetFlag(info.setting,
                   settings_ini.ReadFlag(launch::kSettingsSection, info.key, view.Flag(info.setting)));
    else
      view.SetText(info.setting,
                   settings_ini.ReadText(launch::kSettingsSection, info.key, view.Text(info.setting)));
  }
}

void WriteSettings(const View& view, const std::string& settings_path) {
  launch::IniStore settings_ini = LoadStore(settings_path);
  for (const launch::SettingInfo& info : launch::kSettings) {
    if (info.kind == launch::SettingKind::Flag)
      settings_ini.WriteFlag(launch::kSettingsSection, info.key, view.Flag(info.setting));
    else
      settings_ini.WriteText(launch::kSettingsSection, info.key, view.Text(info.setting));
  }
  // The eight stores before the last are read by nothing: only the last one reaches the disk.
  sys::ReplaceFile(settings_path, settings_ini.StoredBytes());
}

void ApplyFirstRunRule(View& view, const std::string& settings_path) {
  if (!sys::FileExists(settings_path)) WriteSettings(view, settings_path);
  // Reading back even after a write gives the controls what the file holds, as on a later run.
  ReadSettings(view, settings_path);
}

}  // namespace ui
