// A fake view, a fake host and a fake toolkit for the window logic and the program frame. They
// record what is done to them in one shared log, so a test can check the order of events; the
// settings file and the game are real files in a temporary launcher folder
// (support/launcher_folder.h).
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "launch/error.h"
#include "launch/locations.h"
#include "launch/settings.h"
#include "support/launcher_folder.h"
#include "support/product_names.h"
#include "system/files.h"
#include "ui/form.h"
#include "ui/host.h"
#include "ui/settings_io.h"
#include "ui/toolkit.h"
#include "ui/view.h"

namespace fake {

namespace fs = std::filesystem;

using test_support::Utf8;

using Log = std::vector<std::string>;

// The window's values (ui::ValuesView), logging what the window logic does to the window and
// counting the settings it sets.
class FakeView : public ui::ValuesView {
 public:
  explicit FakeView(Log& log) : log_(log) {}

  void SetFlag(launch::Setting setting, bool checked) override {
    ValuesView::SetFlag(setting, checked);
    ++sets;
  }
  void SetText(launch::Setting setting, const std::string& text) override {
    ValuesView::SetText(setting, text);
    ++sets;
  }
  void SetEnabled(bool on) override {
    enabled = on;
    log_.push_back(on ? "Enable" : "Disable");
  }
  void SetLaunchEnabled(bool on) override {
    launch_enabled = on;
    log_.push_back(on ? "EnableLaunch" : "DisableLaunch");
  }
  void Close() override {
    log_.push_back("Close");
    if (on_close) on_close();
  }

  int sets = 0;                    // settings set by the window logic
  std::function<void()> on_close;  // the toolkit's close operation

 private:
  Log& log_;
};

// Thrown by FakeHost::ExitNow in place of ending the process; no handler catches it.
struct ProcessEnded {};

class FakeHost : public ui::ProgramHost {
 public:
  explicit FakeHost(Log& log) : log_(log) {}

  std::string CommandLine() const override { return command_line; }
  std::string ExecutablePath() const override { return executable_path; }
  bool SetCurrentFolder(const std::string& folder) override {
    log_.push_back("SetCurrentFolder " + folder);
    return !folder.empty();
  }
  bool FileExists(const std::string& path) const override {
    return claimed_files.count(path) > 0 || fs::is_regular_file(test_support::FsPath(path));
  }
  bool StartProcess(const std::string& path, const std::string& command, std::string& error_text) override {
    log_.push_back("StartProcess");
    starts.push_back({path, command});
    if (!start_succeeds) error_text = start_error;
    return start_succeeds;
  }
  bool SkipAutostart() const override {
    ++skip_asked;
    return skip_autostart;
  }
  bool IsFirstInstance(const std::string& name) override {
    instance_names.push_back(name);
    return first_instance;
  }
  std::vector<std::string> PreferredUiLanguages() const override { return ui_languages; }
  void Beep() override { log_.push_back("Beep"); }
  [[noreturn]] void ExitNow() override {
    log_.push_back("ExitNow");
    throw ProcessEnded{};
  }

  struct Start {
    std::string path;
    std::string command;
  };

  std::string command_line;
  std::string executable_path;
  std::set<std::string> claimed_files;  // count as existing whatever the disk says
  bool start_succeeds = true;
  std::string start_error = "Exec format error";
  bool skip_autostart = false;
  bool first_instance = true;
  std::vector<std::string> ui_languages;

  std::vector<Start> starts;
  std::vector<std::string> instance_names;
  mutable int skip_asked = 0;

 private:
  Log& log_;
};

// The settings file on the real disk, through the launcher's own file services, but for what a test
// makes refuse: a store in a closed folder is refused as a folder that takes no new file refuses it
// (an installer's Program Files, a read-only mount), and the folder question answers the same of
// it; an unreadable file is one that cannot be read. None of it needs another user, a mount or a
// held handle here (the system tests show the real refusals).
class FakeDisk : public ui::SettingsDisk {
 public:
  bool FileExists(const std::string& path) const override {
    looks.push_back(path);
    return sys::FileExists(path);
  }
  std::optional<std::string> ReadFile(const std::string& path) const override {
    reads.push_back(path);
    if (unreadable_files.count(path) > 0) throw launch::FileOpenError(path, "Input/output error");
    return sys::ReadFileIfExists(path);
  }
  void StoreFile(const std::string& path, std::string_view bytes) override {
    stores.push_back(path);
    if (closed_folders.count(launch::FolderPart(path)) > 0)
      throw launch::FileCreateError(path, "Permission denied", true);
    sys::ReplaceFile(path, bytes);
  }
  bool FolderTakesNewFile(const std::string& path) const override {
    folder_questions.push_back(path);
    return closed_folders.count(launch::FolderPart(path)) == 0;
  }
  std::string PlayerSettingsFolder() const override { return player_folder; }

  std::set<std::string> closed_folders;    // with their final separator
  std::set<std::string> unreadable_files;  // that exist (the test puts them there) but cannot be read
  std::string player_folder;               // none unless a test gives one

  // The paths looked at, read, stored at and whose folder was asked about, in order.
  mutable std::vector<std::string> looks;
  mutable std::vector<std::string> reads;
  std::vector<std::string> stores;
  mutable std::vector<std::string> folder_questions;
};

// The settings in the file at `path` as the launcher reads them into controls that hold `start`.
inline launch::LaunchSettings ReadSettingsFile(const fs::path& path,
                                               launch::LaunchSettings start = launch::DesignedDefaults()) {
  FakeDisk disk;
  const ui::SettingsFile file(disk, Utf8(path), "");
  ui::ValuesView view(std::move(start));
  ui::ReadSettings(view, file);
  return view.values;
}

// The launcher's store of `values` into the file at `path`, as its close makes it.
inline void WriteSettingsFile(const fs::path& path, const launch::LaunchSettings& values) {
  FakeDisk disk;
  ui::SettingsFile file(disk, Utf8(path), "");
  ui::WriteSettings(ui::ValuesView(values), file);
}

// The form's message boxes, recording each with the window's enabled state while it was open.
class FakeBoxes : public ui::MessageBoxes {
 public:
  explicit FakeBoxes(Log& log) : log_(log) {}

  void ShowErrorBox(const std::string& text, const std::string& caption) override {
    log_.push_back("Box " + text);
    boxes.push_back({text, caption, view != nullptr && view->Enabled()});
  }

  struct Box {
    std::string text;
    std::string caption;
    bool window_enabled;  // while the box was open
  };

  const ui::View* view = nullptr;  // whose enabled state a box records
  std::vector<Box> boxes;

 private:
  Log& log_;
};

// The toolkit's part of the frame: it shows the window (raising Showing before it is visible), runs a
// scripted "event loop" and answers reports as told.
class FakeToolkit : public ui::Toolkit {
 public:
  explicit FakeToolkit(Log& log) : view(log), log_(log) {}
  FakeToolkit(const FakeToolkit&) = delete;
  FakeToolkit& operator=(const FakeToolkit&) = delete;
  // A test whose loop ended before the actions it scripted fails here: the checks it placed in them
  // did not run. A test that means the loop to end first says where with LoopHasEndedHere.
  ~FakeToolkit() override {
    if (ran_ < must_run_)
      ADD_FAILURE() << must_run_ - ran_ << " scripted user action(s) left unrun: the loop ended after "
                    << ran_ << " of the " << must_run_ << " the test expects to run";
  }

  void Start() override { log_.push_back("Start"); }
  ui::View& CreateWindow(ui::WindowEvents& window_events) override {
    log_.push_back("CreateWindow");
    events = &window_events;
    view.on_close = [this] { events->CloseRequested(); };
    return view;
  }
  void ShowWindow() override {
    log_.push_back("Showing");
    events->Showing();
    visible = true;
    log_.push_back("Visible");
  }
  // What the user does next while the loop runs.
  void Then(std::function<void()> action) {
    user_actions_.push_back(std::move(action));
    ++scripted_;
    if (!loop_ends_) must_run_ = scripted_;
  }
  // The loop must have ended before any action scripted after this: running one fails the test with
  // `why`, and those actions are the only ones the test may leave unrun.
  void LoopHasEndedHere(const std::string& why) {
    loop_ends_ = true;
    Then([why] { ADD_FAILURE() << why; });
  }

  void Run() override {
    log_.push_back("Run");
    // The user's actions, one after the other, while the loop still runs.
    while (!quit && !user_actions_.empty()) {
      auto action = std::move(user_actions_.front());
      user_actions_.pop_front();
      ++ran_;  // counted before it runs: an action may end the process (ProcessEnded)
      action();
    }
    log_.push_back("RunEnded");
  }
  void Quit() override {
    log_.push_back("Quit");
    quit = true;
  }
  ui::ReportAnswer ShowErrorReport(const std::string& text) override {
    log_.push_back("Report");
    reports.push_back(text);
    if (while_report_open) std::exchange(while_report_open, nullptr)();
    if (answers.empty()) return ui::ReportAnswer::Ok;
    const ui::ReportAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void ShowErrorBox(const std::string& text, const std::string& caption) override {
    log_.push_back("Box " + text);
    boxes.push_back({text, caption, view.enabled, visible});
    if (while_box_open) std::exchange(while_box_open, nullptr)();
  }

  struct Box {
    std::string text;
    std::string caption;
    bool window_enabled;
    bool window_visible;
  };

  FakeView view;
  ui::WindowEvents* events = nullptr;
  bool visible = false;
  bool quit = false;
  std::deque<ui::ReportAnswer> answers;  // Ok when none is left
  std::function<void()> while_report_open;
  std::function<void()> while_box_open;  // input that reaches the window inside the box's loop
  std::vector<std::string> reports;
  std::vector<Box> boxes;

 private:
  Log& log_;
  std::deque<std::function<void()>> user_actions_;
  std::size_t scripted_ = 0;
  std::size_t ran_ = 0;       // actions the loop has started
  std::size_t must_run_ = 0;  // those scripted before the point where the test says the loop ends
  bool loop_ends_ = false;
};

// The window logic wired to the fakes above in a launcher folder of its own, started from that
// folder's launcher with `arguments` after its quoted path and speaking `language`.
struct FormInFolder {
  explicit FormInFolder(const std::string& arguments = "", ui::Language language = ui::Language::English)
      : view(log), host(log), boxes(log), form(view, host, boxes, disk, language) {
    host.command_line = "\"" + Utf8(folder.Launcher()) + "\"" + arguments;
    host.executable_path = Utf8(folder.Launcher());
    boxes.view = &view;
  }

  Log log;
  test_support::LauncherFolder folder;
  FakeView view;
  FakeHost host;
  FakeBoxes boxes;
  FakeDisk disk;
  ui::TVornaForm form;
};

}  // namespace fake
