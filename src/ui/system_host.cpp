/*
 * Hands each call of the launcher's host and of the settings disk to a function of src/system,
 * with the same arguments and the result unchanged. The only state is one flag, taken from the
 * environment when the host is constructed and read later when the launcher decides whether to
 * skip Autostart.
 */
#include "ui/system_host.h"

#include <cstdlib>

#include "system/files.h"
#include "system/host_services.h"
#include "system/instance.h"
#include "system/process.h"
#include "system/ui_languages.h"

namespace ui {

// Exactly "1" sets the flag; "0" or "01" leaves it false. The variable is taken out as it is read,
// so the answer has to be kept in the member.
SystemHost::SystemHost()
    : show_launcher_(sys::TakeEnvironmentVariable(std::string(kShowLauncherVariable)) == "1") {}

std::string SystemHost::CommandLine() const { return sys::CommandLine(); }

std::string SystemHost::ExecutablePath() const { return sys::ExecutablePath(); }

bool SystemHost::SetCurrentFolder(const std::string& folder) { return sys::SetCurrentFolder(folder); }

bool SystemHost::FileExists(const std::string& path) const { return sys::FileExists(path); }

bool SystemHost::StartProcess(const std::string& path, const std::string& command, std::string& error_text) {
  return sys::StartProcess(path, command, error_text);
}

// With the flag set, Shift is not asked; otherwise each call asks for it anew.
bool SystemHost::SkipAutostart() const { return show_launcher_ || sys::ShiftHeld(); }

bool SystemHost::IsFirstInstance(const std::string& name) { return sys::IsFirstInstance(name, true); }

std::vector<std::string> SystemHost::PreferredUiLanguages() const { return sys::PreferredUiLanguages(); }

void SystemHost::Beep() { sys::Beep(); }

// At once: nothing that the program registered to run at its end may run, since the report's Abort
// must not store the settings.
void SystemHost::ExitNow() { std::_Exit(0); }

bool SystemDisk::FileExists(const std::string& path) const { return sys::FileExists(path); }

std::optional<std::string> SystemDisk::ReadFile(const std::string& path) const {
  return sys::ReadFileIfExists(path);
}

// Nothing is caught here: SettingsFile::Store needs the FileCreateError with its FolderClosed() to
// turn to the player's file.
void SystemDisk::StoreFile(const std::string& path, std::string_view bytes) { sys::ReplaceFile(path, bytes); }

bool SystemDisk::FolderTakesNewFile(const std::string& path) const { return sys::FolderTakesNewFile(path); }

std::string SystemDisk::PlayerSettingsFolder() const { return sys::PlayerSettingsFolder(); }

}  // namespace ui
