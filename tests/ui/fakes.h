// A fake view, a fake host and a fake toolkit for the window logic and the program frame. They
// record what is done to them in one shared log, so a test can check the order of events; the
// settings file and the game are real files in a temporary launcher folder
// (support/launcher_folder.h).
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "launch/settings.h"
#include "support/launcher_folder.h"
#include "support/product_names.h"
#include "ui/host.h"
#include "ui/toolkit.h"
#include "ui/view.h"

namespace fake {

namespace fs = std::filesystem;

using test_support::Utf8;

using Log = std::vector<std::string>;

class FakeView : public ui::View {
 public:
  explicit FakeView(Log& log) : log_(log) {}

  bool Flag(launch::Setting setting) const override { return values.Flag(setting); }
  void SetFlag(launch::Setting setting, bool checked) override { values.SetFlag(setting, checked); }
  std::string Text(launch::Setting setting) const override { return values.Text(setting); }
  void SetText(launch::Setting setting, const std::string& text) override { values.SetText(setting, text); }
  bool Enabled() const override { return enabled; }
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

  launch::LaunchSettings values = launch::DesignedDefaults();
  bool enabled = true;
  bool launch_enabled = true;
  std::function<void()> on_close;  // the toolkit's close operation

 private:
  Log& log_;
};

// Thrown by FakeHost::ExitNow in place of ending the process; no handler catches it.
struct ProcessEnded {};

class FakeHost : public ui::Host {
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
  bool StartProcess(const std::string& path, const std::string& command, std::uint32_t priority_class,
                    std::string& error_text) override {
    log_.push_back("StartProcess");
    starts.push_back({path, command, priority_class});
    if (!start_succeeds) error_text = start_error;
    return start_succeeds;
  }
  void ShowErrorBox(const std::string& text, const std::string& caption) override {
    log_.push_back("HostBox " + text);
    boxes.push_back({text, caption, view && view->Enabled()});
  }
  bool SkipAutostart() const override {
    ++skip_asked;
    return skip_autostart;
  }
  bool IsFirstInstance(const std::string& name) override {
    instance_names.push_back(name);
    return first_instance;
  }
  void Beep() override { log_.push_back("Beep"); }
  [[noreturn]] void ExitNow() override {
    log_.push_back("ExitNow");
    throw ProcessEnded{};
  }

  struct Start {
    std::string path;
    std::string command;
    std::uint32_t priority_class;
  };
  struct Box {
    std::string text;
    std::string caption;
    bool window_enabled;  // while the box was open
  };

  std::string command_line;
  std::string executable_path;
  std::set<std::string> claimed_files;  // count as existing whatever the disk says
  bool start_succeeds = true;
  std::string start_error = "Exec format error";
  bool skip_autostart = false;
  bool first_instance = true;
  const ui::View* view = nullptr;  // whose enabled state a box records

  std::vector<Start> starts;
  std::vector<Box> boxes;
  std::vector<std::string> instance_names;
  mutable int skip_asked = 0;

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

}  // namespace fake
