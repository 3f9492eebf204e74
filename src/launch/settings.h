// The nine launch settings: six on/off flags and three texts, each the state of one control of
// the launcher window and each named by its key in the settings file.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace launch {

// In the settings file's order; ReadSettings and WriteSettings walk them in this order.
enum class Setting { Windowed, VSync, PostProcess, DevMode, Autostart, NoMusic, Resolution, FPS, Language };

enum class SettingKind { Flag, Text };

struct SettingInfo {
  Setting setting;
  std::string_view key;  // key in the settings file, section "Settings"
  SettingKind kind;
  std::string_view control;  // the window control that holds it
  // Designed default: "1" or "0" for a flag, the text for a text setting.
  std::string_view default_value;
  // The choices a text setting's list offers, in the order shown; empty for flags.
  std::span<const std::string_view> choices;
};

inline constexpr std::string_view kSettingsSection = "Settings";

inline constexpr std::array<std::string_view, 18> kResolutionChoices = {
    "1920x1080", "1680x1050", "1600x1024", "1600x900", "1440x900", "1366x768",
    "1360x768",  "1280x1024", "1280x960",  "1280x800", "1280x768", "1280x720",
    "1176x664",  "1152x864",  "1024x768",  "800x600",  "720x480",  "640x480"};

inline constexpr std::array<std::string_view, 6> kFpsChoices = {"60fps", "30fps", "20fps",
                                                                "15fps", "12fps", "10fps"};

inline constexpr std::array<std::string_view, 12> kLanguageChoices = {
    "czech",  "english", "french",     "german",  "italian", "japanese",
    "korean", "polish",  "portuguese", "russian", "spanish", "tchinese"};

inline constexpr std::array<SettingInfo, 9> kSettings = {{
    {Setting::Windowed, "Windowed", SettingKind::Flag, "CheckBox1", "0", {}},
    {Setting::VSync, "VSync", SettingKind::Flag, "CheckBox2", "1", {}},
    {Setting::PostProcess, "PostProcess", SettingKind::Flag, "CheckBox3", "1", {}},
    {Setting::DevMode, "DevMode", SettingKind::Flag, "CheckBox4", "0", {}},
    {Setting::Autostart, "Autostart", SettingKind::Flag, "CheckBox5", "0", {}},
    {Setting::NoMusic, "NoMusic", SettingKind::Flag, "CheckBox6", "0", {}},
    {Setting::Resolution, "Resolution", SettingKind::Text, "ComboBox1", "1920x1080", kResolutionChoices},
    {Setting::FPS, "FPS", SettingKind::Text, "ComboBox2", "60fps", kFpsChoices},
    {Setting::Language, "Language", SettingKind::Text, "ComboBox3", "english", kLanguageChoices},
}};

inline constexpr const SettingInfo& Info(Setting s) { return kSettings[static_cast<std::size_t>(s)]; }

// The one walk over the nine settings in the file's order: `on_flag(info)` for each flag,
// `on_text(info)` for each text.
template <typename OnFlag, typename OnText>
void ForEachSetting(OnFlag&& on_flag, OnText&& on_text) {
  for (const SettingInfo& info : kSettings) {
    if (info.kind == SettingKind::Flag)
      on_flag(info);
    else
      on_text(info);
  }
}

// Copies the nine settings from one holder to another: anything with Flag/SetFlag and
// Text/SetText by Setting (a window's controls, LaunchSettings).
template <typename From, typename To>
void CopySettings(const From& from, To& to) {
  ForEachSetting([&](const SettingInfo& info) { to.SetFlag(info.setting, from.Flag(info.setting)); },
                 [&](const SettingInfo& info) { to.SetText(info.setting, from.Text(info.setting)); });
}

// Whether a flag is on by design, before anything is loaded.
inline constexpr bool DesignedFlag(Setting s) { return Info(s).default_value == "1"; }

// The nine settings as plain values, in the table's order: what a window binds its controls to
// and what tests compare.
struct LaunchSettings {
  std::array<bool, 6> flags{};
  std::array<std::string, 3> texts;

  bool Flag(Setting s) const { return flags[static_cast<std::size_t>(s)]; }
  void SetFlag(Setting s, bool on) { flags[static_cast<std::size_t>(s)] = on; }
  const std::string& Text(Setting s) const { return texts[static_cast<std::size_t>(s) - flags.size()]; }
  void SetText(Setting s, std::string text) {
    texts[static_cast<std::size_t>(s) - flags.size()] = std::move(text);
  }

  bool operator==(const LaunchSettings&) const = default;
};

// The values the controls hold when the window is created, before anything is loaded.
LaunchSettings DesignedDefaults();

}  // namespace launch
