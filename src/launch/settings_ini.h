// The nine settings between a holder of their values (a window's controls, LaunchSettings) and the
// settings file's store: the one place that knows which key is a flag and which a text.
//
// Pure, like the store: loading the bytes and putting them on disk belong to the caller, so the
// program, its fuzz target and its benchmarks run these very functions.
#pragma once

#include "launch/ini_store.h"
#include "launch/settings.h"

namespace launch {

// Sets each setting of `values` from its key in section "Settings" (flags by ReadFlag, texts by
// ReadText), with its current value as the default: a missing key or an empty flag value leaves it
// as it is. `Values` has Flag/SetFlag and Text/SetText by Setting.
template <typename Values>
void ReadSettings(const IniStore& settings_ini, Values& values) {
  ForEachSetting(
      [&](const SettingInfo& info) {
        values.SetFlag(info.setting,
                       settings_ini.ReadFlag(kSettingsSection, info.key, values.Flag(info.setting)));
      },
      [&](const SettingInfo& info) {
        values.SetText(info.setting,
                       settings_ini.ReadText(kSettingsSection, info.key, values.Text(info.setting)));
      });
}

// Writes the nine settings into section "Settings" in the table's order, each write a whole store
// of the file (IniStore::StoredBytes is then the file to put on disk).
template <typename Values>
void WriteSettings(IniStore& settings_ini, const Values& values) {
  ForEachSetting(
      [&](const SettingInfo& info) {
        settings_ini.WriteFlag(kSettingsSection, info.key, values.Flag(info.setting));
      },
      [&](const SettingInfo& info) {
        settings_ini.WriteText(kSettingsSection, info.key, values.Text(info.setting));
      });
}

}  // namespace launch
