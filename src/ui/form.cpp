#include "ui/form.h"

#include "launch/command_line.h"
#include "launch/locations.h"
#include "launch/product.h"
#include "ui/texts.h"

namespace ui {

using launch::Setting;

TVornaForm::TVornaForm(View& view, Host& host, MessageBoxes& boxes, SettingsDisk& disk, Language language)
    : view_(view), host_(host), boxes_(boxes), disk_(disk), language_(language) {}

void TVornaForm::FormCreate() {
  CmdTail = launch::GetCmdLineTail(host_.CommandLine());
  const std::string executable = host_.ExecutablePath();
  ExeDir = launch::FolderPart(executable);
  host_.SetCurrentFolder(ExeDir);
  IniName = launch::ChangeExtension(launch::FileNamePart(executable), launch::kSettingsExtension);
  settings_file_.emplace(disk_, ExeDir + IniName, PlayerSettingsFile());
  if (!settings_file_->Exists()) WriteSettings();
  ReadSettings();
}

void TVornaForm::FormShow() {
  // The host is asked only when it matters, so a plain start pays nothing for the Shift question.
  if (view_.Flag(Setting::Autostart) && !host_.SkipAutostart()) RunWork();
}

void TVornaForm::FormClose(CloseAction& /*action*/) {
  WriteSettings();
  closed_ = true;
}

void TVornaForm::Button1Click() { RunWork(); }

void TVornaForm::RunWork() {
  if (game_started_) return;
  const std::string game_path = ExeDir + std::string(launch::kGameFileName);
  if (!host_.FileExists(game_path)) {
    ShowBoxWithWindowDisabled(Format(Translate(language_, kMissingGameText), {launch::kGameFileName}));
    return;
  }
  GetRunParams();
  const std::string command = launch::AssembleCommandLine(ExeDir, RunParams, CmdTail);
  std::string error_text;
  if (!host_.StartProcess(game_path, command, error_text)) {
    // A game that could not be started is reported like a missing one: closing the window here
    // would end the launcher as if the game ran.
    ShowBoxWithWindowDisabled(Format(Translate(language_, kStartFailureText), {game_path, error_text}));
    return;
  }
  game_started_ = true;
  // A bounced click or a repeated key may already wait behind this one: the window takes none of
  // them while it closes, and Launch none for the rest of the run.
  view_.SetLaunchEnabled(false);
  view_.SetEnabled(false);
  view_.Close();
  if (!closed_) view_.SetEnabled(true);  // the game runs beside a window that can still be closed
}

void TVornaForm::GetRunParams() {
  RunFlags = launch::BuildRunFlags([this](Setting setting) { return view_.Flag(setting); });
  ParseResText();
  RunParams = launch::BuildRunParams(ResWidth, ResHeight, view_.Text(Setting::FPS),
                                     view_.Text(Setting::Language), RunFlags);
}

void TVornaForm::ParseResText() {
  const std::vector<std::string> items = launch::SplitResolution(view_.Text(Setting::Resolution));
  ResWidth = launch::ListItem(items, 0);
  ResHeight = launch::ListItem(items, 1);
}

void TVornaForm::ReadSettings() { ui::ReadSettings(view_, Settings()); }

void TVornaForm::WriteSettings() { ui::WriteSettings(view_, Settings()); }

void TVornaForm::ShowBoxWithWindowDisabled(const std::string& text) {
  if (view_.Enabled()) view_.SetEnabled(false);
  boxes_.ShowErrorBox(text, std::string(launch::kMessageCaption));
  if (!view_.Enabled()) view_.SetEnabled(true);
}

std::string TVornaForm::PlayerSettingsFile() const {
  const std::string folder = disk_.PlayerSettingsFolder();
  return folder.empty() ? std::string() : folder + IniName;
}

// Settled by FormCreate; a form whose creation did not get that far (its texts empty) settles it
// from the texts it has.
SettingsFile& TVornaForm::Settings() {
  if (!settings_file_) settings_file_.emplace(disk_, ExeDir + IniName, PlayerSettingsFile());
  return *settings_file_;
}

}  // namespace ui
