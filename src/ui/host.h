// What the launch logic needs of the operating system, behind interfaces so that the window logic
// runs against a fake in tests: Host is the form's, ProgramHost adds the program frame's.
// SystemHost (system_host.h) is the real one. The boxes are the toolkit's (MessageBoxes,
// toolkit.h), which on POSIX is the only thing that can show one; the settings file's way to the
// disk is a SettingsDisk of its own (settings_io.h).
#pragma once

#include <string>
#include <vector>

namespace ui {

class Host {
 public:
  virtual ~Host() = default;

  // The process's raw command line as one UTF-8 text (on POSIX: argv joined with Windows quoting).
  virtual std::string CommandLine() const = 0;
  // The full path of the running executable, UTF-8.
  virtual std::string ExecutablePath() const = 0;
  // Makes `folder` the current folder; false when the system refuses. An empty folder changes
  // nothing and answers false.
  virtual bool SetCurrentFolder(const std::string& folder) = 0;
  // Starts `path` with the raw command text, at normal priority, not waited for. False with the
  // system's text for the error in `error_text` when it could not be started; never throws.
  virtual bool StartProcess(const std::string& path, const std::string& command, std::string& error_text) = 0;
  // The existence test: a file, or a symbolic link followed once to a file; folders do not count.
  virtual bool FileExists(const std::string& path) const = 0;
  // Whether this run skips Autostart and shows the window: the player asked for it when starting
  // the launcher (a Shift key held down, or the launcher's own environment variable).
  virtual bool SkipAutostart() const = 0;
};

// What the program frame (program.h) needs of the operating system besides what it hands on to the
// form: the single-instance check, the beep, the end at once, and the player's languages.
class ProgramHost : public Host {
 public:
  // The user's preferred UI languages, most preferred first, in the system's spelling
  // (ChooseLanguage, languages.h, picks the window's language from them). Never throws (but
  // bad_alloc).
  virtual std::vector<std::string> PreferredUiLanguages() const = 0;
  // Whether no other launcher on the machine holds the single-instance lock `name`; when this one
  // is the first, it holds the lock until the process ends. Never throws.
  virtual bool IsFirstInstance(const std::string& name) = 0;
  // The system's default beep. Never throws.
  virtual void Beep() = 0;
  // Ends the process at once with exit code 0: no handler, destructor or exit routine runs.
  [[noreturn]] virtual void ExitNow() = 0;
};

}  // namespace ui
