// The launcher window's logic: its four event handlers and the launch request, toolkit-free. It
// reaches the controls only through a View, its boxes through MessageBoxes, the settings file
// through a SettingsDisk and the rest of the system only through a Host, so the Win32 and the Qt
// window share it, and it runs as well against a view that holds plain values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/host.h"
#include "ui/languages.h"
#include "ui/settings_io.h"
#include "ui/toolkit.h"
#include "ui/view.h"

namespace ui {

// What closing the window does after the close handler; the main window is always closed with Free,
// which ends the program.
enum class CloseAction { None, Hide, Free, Minimize };

// None of the methods catches an error: what the operations they call throw (launch::LaunchError
// and its kinds, std::bad_alloc) passes through to the handler's caller, the program frame, which
// reports it. The texts below keep whatever a failed step had already set.
class TVornaForm {
 public:
  // The launcher's own boxes speak `language`.
  TVornaForm(View& view, Host& host, MessageBoxes& boxes, SettingsDisk& disk,
             Language language = Language::English);
  TVornaForm(const TVornaForm&) = delete;
  TVornaForm& operator=(const TVornaForm&) = delete;

  // The creation handler: CmdTail from the raw command line; ExeDir, the folder of the executable,
  // made the current folder (a refusal ignored); IniName, the executable's name with ".ini"; then
  // the settings file is settled (SettingsFile: beside the launcher, or the player's own), and when
  // no file is there, WriteSettings creates it from the controls; then ReadSettings. Throws what the
  // settings operations throw; the steps after the failing one are skipped.
  void FormCreate();

  // The showing handler: RunWork when Autostart is checked, unless the host says this run skips
  // Autostart (then the run goes on with the window; Autostart stays checked). Throws what RunWork
  // throws.
  void FormShow();

  // The close handler: WriteSettings; `action` is left as it came. Throws what WriteSettings throws.
  void FormClose(CloseAction& action);

  // Button1's click handler: RunWork. Throws what RunWork throws.
  void Button1Click();

  // The launch request. The game ExeDir + "vorna.exe" missing: the window is disabled (if enabled),
  // the box "File vorna.exe not found!" (in the form's language) is shown, the window is enabled
  // again (if disabled); nothing else. Present: GetRunParams, the command line assembled, the game
  // started at normal priority, and the window closed (which stores the settings and ends the
  // program). When the system cannot start it, the same as a missing game with the box
  // "Unable to start \"PATH\": TEXT" and the window stays open. Throws the list-index error of
  // GetRunParams before anything is started.
  //
  // One game per launcher: once the game has started, Launch is disabled and every later request
  // does nothing, whatever input it came from. From the start to the close the whole window is
  // disabled; a close that was abandoned (its store failed) enables it again, for closing again.
  void RunWork();

  // RunFlags from the flags, ParseResText, then RunParams. Throws launch::ListIndexError when the
  // resolution yields fewer than two items (RunFlags already rebuilt; ResHeight and RunParams kept).
  void GetRunParams();

  // ResWidth and ResHeight, items 0 and 1 of the split resolution text. Throws
  // launch::ListIndexError(0) with no item (nothing changed) and (1) with one (ResWidth set).
  void ParseResText();

  // The nine settings from the settings file (ExeDir + IniName, or the player's own where the
  // launcher's folder takes no new file; settings_io.h) into the controls, and back.
  void ReadSettings();
  void WriteSettings();

  std::string CmdTail;
  std::string ExeDir;
  std::string IniName;
  std::string RunFlags;
  std::string ResWidth;
  std::string ResHeight;
  std::string RunParams;

 private:
  void ShowBoxWithWindowDisabled(const std::string& text);
  SettingsFile& Settings();
  std::string PlayerSettingsFile() const;

  View& view_;
  Host& host_;
  MessageBoxes& boxes_;
  SettingsDisk& disk_;
  Language language_;
  std::optional<SettingsFile> settings_file_;  // settled by FormCreate
  bool game_started_ = false;
  bool closed_ = false;  // the close handler stored the settings: the program is ending
};

}  // namespace ui
