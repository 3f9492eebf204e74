// The game's command line, built from the launch settings.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "launch/settings.h"

namespace launch {

// One switch for an on/off setting: appended when the setting's state equals `when`.
struct SwitchRule {
  Setting setting;
  bool when;
  std::string_view text;  // with its leading blank
};

// In the order the switches are appended (and their settings read).
inline constexpr std::array<SwitchRule, 5> kSwitches = {{
    {Setting::Windowed, true, " -windowed"},
    {Setting::VSync, true, " -vsync"},
    {Setting::PostProcess, false, " -no_post"},  // inverted: appended when post-processing is off
    {Setting::DevMode, true, " -editor -unlock"},
    {Setting::NoMusic, true, " -no_music"},
}};

// The switches of the on/off settings; reads each flag once, in kSwitches order.
template <typename ReadFlag>
std::string BuildRunFlags(ReadFlag&& read_flag) {
  std::string flags;
  for (const SwitchRule& rule : kSwitches)
    if (read_flag(rule.setting) == rule.when) flags += rule.text;
  return flags;
}

// Splits a resolution text into items: the lower-case x and blanks (codes 0 to 32) separate
// items, double quotes group (a doubled quote inside stands for one), a capital X is an ordinary
// character. "1920x1080" gives {"1920", "1080"}; "1920xx1080" gives {"1920", "", "1080"}; an empty
// text or blanks only give no item. Never throws.
std::vector<std::string> SplitResolution(std::string_view text);

// Item `index` of a split text. Throws ListIndexError(index) when the list has no such item.
const std::string& ListItem(const std::vector<std::string>& items, int index);

// " -width W -height H -FPS -language L" followed by the switches: every text inserted as it is,
// unquoted.
std::string BuildRunParams(std::string_view width, std::string_view height, std::string_view fps,
                           std::string_view language, std::string_view run_flags);

// The full command line: the unquoted game path (folder and "vorna.exe"), the parameters, one
// blank, then the pass-through tail unchanged.
std::string AssembleCommandLine(std::string_view exe_dir, std::string_view run_params,
                                std::string_view cmd_tail);

}  // namespace launch
