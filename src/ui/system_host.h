// The real Host: the launcher's own process and the operating system's services.
#pragma once

#include <string_view>

#include "ui/host.h"
#include "ui/settings_io.h"

namespace ui {

// Set to "1" in the launcher's environment, it skips Autostart for that run on every system, where
// Shift cannot be asked (Wayland, wine) as well: the menu entry's "Settings" action and a Steam
// launch option set it. It is addressed to the launcher alone, so the game never sees it.
inline constexpr std::string_view kShowLauncherVariable = "VORNA_SHOW_LAUNCHER";

// Every operation as host.h says, through the services of src/system. IsFirstInstance keeps the lock
// until the process ends.
class SystemHost : public ProgramHost {
 public:
  // Takes kShowLauncherVariable out of the process's environment, so that the game, which inherits
  // that environment, does not get it; construct the host first thing in main, before any thread or
  // process is started. Any value but "1" (an empty one too) asks for nothing.
  SystemHost();

  std::string CommandLine() const override;
  std::string ExecutablePath() const override;
  bool SetCurrentFolder(const std::string& folder) override;
  bool FileExists(const std::string& path) const override;
  bool StartProcess(const std::string& path, const std::string& command, std::string& error_text) override;
  // The variable was "1", or else a Shift key is held down (sys::ShiftHeld).
  bool SkipAutostart() const override;
  bool IsFirstInstance(const std::string& name) override;
  std::vector<std::string> PreferredUiLanguages() const override;
  void Beep() override;
  [[noreturn]] void ExitNow() override;

 private:
  bool show_launcher_ = false;
};

// The settings file's way to the disk, as settings_io.h says, through src/system's file services.
class SystemDisk : public SettingsDisk {
 public:
  bool FileExists(const std::string& path) const override;
  std::optional<std::string> ReadFile(const std::string& path) const override;
  void StoreFile(const std::string& path, std::string_view bytes) override;
  bool FolderTakesNewFile(const std::string& path) const override;
  std::string PlayerSettingsFolder() const override;
};

}  // namespace ui
