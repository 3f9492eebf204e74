/*
 * Builds the default settings by walking kSettings, where each row's kind decides which setter
 * takes its default value.
 */
#include "launch/settings.h"

namespace launch {

LaunchSettings DesignedDefaults() {
  LaunchSettings s;
  for (const SettingInfo& info : kSettings) {
    if (info.kind == SettingKind::Flag)
      s.SetFlag(info.setting, DesignedFlag(info.setting));
    else
      s.SetText(info.setting, std::string(info.default_value));
  }
  return s;
}

}  // namespace launch
