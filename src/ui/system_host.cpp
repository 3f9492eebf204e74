/*
 * Answers the Host operations by forwarding them to the functions of sys, with no error handling
 * of its own. The one piece of state is a flag taken from the environment at construction, which
 * SkipAutostart consults later. ExitNow bypasses sys and ends the process through the C runtime.
 */
#include "ui/system_host.h"

#include <cstdlib>

#include "system/files.h"
#include "system/host_services.h"
#include "system/instance.h"
#include "system/process.h"

namespace ui {

SystemHost::SystemHost()
    : show_launcher_(sys::TakeEnvironmentVariable(std::string(kShowLauncherVariable)) == "1") {}

std::string SystemHost::CommandLine() const { return sys::CommandLine(); }

std::string SystemHost::ExecutablePath() const { return sys::ExecutablePath(); }

bool SystemHost::SetCurrentFolder(const std::string& folder) { return sys::SetCurrentFolder(folder); }

bool SystemHost::FileExists(const std::string& path) const { return sys::FileExists(path); }

bool SystemHost::StartProcess(const std::string& path, const std::string& command,
                              std::uint32_t priority_class, std::string& error_text) {
  return sys::StartProcess(path, command, priority_class, error_text);
}

void SystemHost::ShowErrorBox(const std::string& text, const std::string& caption) {
  sys::ShowErrorBox(text, caption);
}

// The flag decides first, so the keyboard is asked only when it is false, and then at the moment
// of this call, not at construction.
bool SystemHost::SkipAutostart() const { return show_launcher_ || sys::ShiftHeld(); }

bool SystemHost::IsFirstInstance(const std::string& name) { return sys::IsFirstInstance(name, true); }

void SystemHost::Beep() { sys::Beep(); }

// At once: nothing that the program registered to run at its end may run, since the report's Abort
// must not store the settings.
void SystemHost::ExitNow() { std::_Exit(0); }

}  // namespace ui
