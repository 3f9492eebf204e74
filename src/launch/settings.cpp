/*
 * Builds the starting values from the settings table alone, so a default changed there needs no
 * edit here.
 */
#include "launch/settings.h"

namespace launch {

LaunchSettings DesignedDefaults() {
  LaunchSettings s;
  ForEachSetting([&](const SettingInfo& info) { s.SetFlag(info.setting, DesignedFlag(info.setting)); },
                 [&](const SettingInfo& info) { s.SetText(info.setting, std::string(info.default_value)); });
  return s;
}

}  // namespace launch
