// The names that make this launcher the launcher of one game. A launcher for another game changes
// them here; both programs build every name they show, start or register from these (the build
// reads kGameFileName and kDesktopName from this file too).
#pragma once

#include <string_view>

namespace launch {

// The game's executable, beside the launcher.
inline constexpr std::string_view kGameFileName = "vorna.exe";

// The window's title, which is also the application's title and the error report's caption.
inline constexpr std::string_view kWindowTitle = "Vorna Launcher";

// The caption of the launcher's own message boxes (the game missing or not started).
inline constexpr std::string_view kMessageCaption = "Vorna Launcher";

// The machine-wide lock that only one launcher holds. Every game's launcher needs a name of its own:
// two launchers with the same name block each other, whichever game they start.
inline constexpr std::string_view kInstanceName = "Vorna_Launcher_7700457";

// The Linux program's name on the desktop: its command, its folder under lib/, its menu entry
// (NAME.desktop), its icon and its Wayland app id; also the folder of the player's own settings
// file under ~/.config.
inline constexpr std::string_view kDesktopName = "vorna-launcher";

// The folder of the player's own settings file on Windows, under the local application data
// (%LOCALAPPDATA%). Like the instance name, every game's launcher needs its own: two launchers
// with the same name would share one player's file.
inline constexpr std::string_view kSettingsFolderName = "Vorna Launcher";

}  // namespace launch
