// The real Host: the launcher's own process and the operating system's services.
#pragma once

#include "ui/host.h"

namespace ui {

// Every operation as host.h says, through the services of src/system. ShowErrorBox is the system's
// own box on Windows and a line on the standard error on POSIX; inside the program frame the form's
// boxes go to the toolkit instead (program.h). IsFirstInstance keeps the lock until the process ends.
class SystemHost : public Host {
 public:
  std::string CommandLine() const override;
  std::string ExecutablePath() const override;
  bool SetCurrentFolder(const std::string& folder) override;
  bool FileExists(const std::string& path) const override;
  bool StartProcess(const std::string& path, const std::string& command, std::uint32_t priority_class,
                    std::string& error_text) override;
  void ShowErrorBox(const std::string& text, const std::string& caption) override;
  bool ShiftHeld() const override;
  bool IsFirstInstance(const std::string& name) override;
  void Beep() override;
  [[noreturn]] void ExitNow() override;
};

}  // namespace ui
