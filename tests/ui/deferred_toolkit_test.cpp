// The launcher's stand-in toolkit against a fake real toolkit: when the real one is made, what it
// is asked, and what the window's values become; then the whole program over it, on the Autostart
// path that needs no toolkit and on each path that falls back to one.
#include "ui/deferred_toolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/product_names.h"
#include "ui/fakes.h"
#include "ui/program.h"
#include "ui/settings_io.h"

namespace {

using launch::Setting;
using test_support::kCaption;
using test_support::kGameMissing;

// The real window: nothing set yet, so that what it takes over shows; its close is the user's.
struct FakeView : ui::ValuesView {
  explicit FakeView(ui::WindowEvents& e) : ValuesView(launch::LaunchSettings{}), events(e) {
    // Starts disabled, so that a test which later finds the window enabled knows the state was
    // carried over to it and was not there from the start.
    enabled = false;
  }
  void Close() override { events.CloseRequested(); }
  ui::WindowEvents& events;
};

// Records the calls in one log shared with the frame's events.
struct FakeToolkit : ui::Toolkit {
  explicit FakeToolkit(std::vector<std::string>& l) : log(l) {}
  void Start() override { log.push_back("real Start"); }
  ui::View& CreateWindow(ui::WindowEvents& e) override {
    log.push_back("real CreateWindow");
    // Until this runs `view` is null and ShowWindow would dereference it, so the window has to be
    // created before it is shown.
    view = std::make_unique<FakeView>(e);
    return *view;
  }
  void ShowWindow() override {
    log.push_back("real ShowWindow");
    view->events.Showing();
  }
  // Returns at once, without a loop, so a test goes straight on to its checks.
  void Run() override { log.push_back("real Run"); }
  void Quit() override { log.push_back("real Quit"); }
  ui::ReportAnswer ShowErrorReport(const std::string& text) override {
    log.push_back("real ShowErrorReport " + text);
    return ui::ReportAnswer::Abort;
  }
  void ShowErrorBox(const std::string& text, const std::string& caption) override {
    log.push_back("real ShowErrorBox " + caption + ": " + text);
  }
  std::vector<std::string>& log;
  std::unique_ptr<FakeView> view;
};

// The frame's side of the window. Showing is logged before the callback runs, so whatever the
// callback causes stands after it in the log.
struct FrameEvents : ui::WindowEvents {
  explicit FrameEvents(std::vector<std::string>& l) : log(l) {}
  void Showing() override {
    log.push_back("Showing");
    if (on_showing) on_showing();
  }
  void CloseRequested() override { log.push_back("CloseRequested"); }
  void LaunchClicked() override { log.push_back("LaunchClicked"); }
  std::vector<std::string>& log;
  std::function<void()> on_showing;
};

class DeferredToolkitTest : public ::testing::Test {
 protected:
  DeferredToolkitTest()
      : toolkit_([this] {
          log_.push_back("made");
          auto real = std::make_unique<FakeToolkit>(log_);
          // The raw pointer is taken before ownership moves to the caller; it stays good for as
          // long as toolkit_ keeps the object.
          real_ = real.get();
          return real;
        }),
        events_(log_) {}

  // Declared ahead of toolkit_ because members are destroyed in reverse order: the real toolkit
  // that toolkit_ owns holds a reference to this log, and the factory writes both the log and
  // real_.
  std::vector<std::string> log_;
  // Null until the factory has run, so a null here also says that no toolkit was made.
  FakeToolkit* real_ = nullptr;
  ui::DeferredToolkit toolkit_;
  FrameEvents events_;
};

TEST_F(DeferredToolkitTest, AutostartThatEndsTheRunInShowingNeverMakesTheToolkit) {
  toolkit_.Start();
  ui::View& view = toolkit_.CreateWindow(events_);
  view.SetFlag(Setting::Autostart, true);
  // Runs inside ShowWindow, as the program's own handler would, so both the close and the quit
  // come before Run is called.
  events_.on_showing = [&] {
    view.Close();
    toolkit_.Quit();
  };
  toolkit_.ShowWindow();
  toolkit_.Run();
  // The whole log is compared: a "made" or any "real ..." entry from ShowWindow or Run would fail
  // here.
  EXPECT_EQ(log_, (std::vector<std::string>{"Showing", "CloseRequested"}));
  EXPECT_EQ(real_, nullptr);
}

TEST_F(DeferredToolkitTest, ValuesHoldTheDesignedDefaultsAndWhatWasSet) {
  toolkit_.Start();
  ui::View& view = toolkit_.CreateWindow(events_);
  EXPECT_EQ(view.Text(Setting::Language), "english");
  EXPECT_TRUE(view.Flag(Setting::VSync));
  EXPECT_TRUE(view.Enabled());
  // The surrounding spaces check that the text is held exactly as set, without trimming.
  view.SetText(Setting::Resolution, " 1280x720 ");
  view.SetFlag(Setting::VSync, false);
  view.SetEnabled(false);
  EXPECT_EQ(view.Text(Setting::Resolution), " 1280x720 ");
  EXPECT_FALSE(view.Flag(Setting::VSync));
  EXPECT_FALSE(view.Enabled());
  // Setting and reading values, and disabling the window, all happen without the factory or an
  // event being called.
  EXPECT_TRUE(log_.empty());
}

TEST_F(DeferredToolkitTest, ShowingTheWindowMakesItOnceWithTheValuesAndPassesEventsOn) {
  toolkit_.Start();
  ui::View& view = toolkit_.CreateWindow(events_);
  view.SetText(Setting::FPS, "144fps");
  view.SetFlag(Setting::DevMode, true);
  toolkit_.ShowWindow();
  toolkit_.Run();

  EXPECT_EQ(log_,
            (std::vector<std::string>{"Showing", "made", "real Start", "real CreateWindow", "real ShowWindow",
                                      "real Run"}));  // Showing ran once, on the values
  ASSERT_NE(real_, nullptr);
  // The fake window began with blank settings, so equality with the defaults plus two changes
  // shows that the full set was handed over, not just the values the test touched.
  launch::LaunchSettings expected = launch::DesignedDefaults();
  expected.SetText(Setting::FPS, "144fps");
  expected.SetFlag(Setting::DevMode, true);
  EXPECT_EQ(real_->view->values, expected);
  EXPECT_TRUE(real_->view->enabled);

  // From now on the real window holds the state.
  view.SetText(Setting::Language, "german");
  // `view` was obtained before the real window existed. The same reference must stay usable and
  // now write through to that window; the next two lines check the opposite direction, a change in
  // the real window read through `view`.
  EXPECT_EQ(real_->view->values.Text(Setting::Language), "german");
  real_->view->SetFlag(Setting::NoMusic, true);
  EXPECT_TRUE(view.Flag(Setting::NoMusic));
  view.SetEnabled(false);
  EXPECT_FALSE(real_->view->enabled);

  log_.clear();
  // Three ways in, three entries: a click passes through to the frame, the real window's close
  // raises CloseRequested, and closing through `view` reaches the real window and raises it again.
  real_->view->events.LaunchClicked();
  real_->view->Close();
  view.Close();
  EXPECT_EQ(log_, (std::vector<std::string>{"LaunchClicked", "CloseRequested", "CloseRequested"}));
}

// The report makes and starts the toolkit before any window is shown. The box opened during
// Showing then uses the same one, so "made" and "real Start" appear once, and the real window is
// created after Showing has returned.
TEST_F(DeferredToolkitTest, BoxesMakeTheToolkitStartedAndKeepItForTheWindow) {
  toolkit_.Start();
  ui::View& view = toolkit_.CreateWindow(events_);
  events_.on_showing = [&] {
    view.SetEnabled(false);
    toolkit_.ShowErrorBox(kGameMissing, kCaption);
    view.SetEnabled(true);
  };
  EXPECT_EQ(toolkit_.ShowErrorReport("text"), ui::ReportAnswer::Abort);
  toolkit_.ShowWindow();
  EXPECT_EQ(log_, (std::vector<std::string>{"made", "real Start", "real ShowErrorReport text", "Showing",
                                            "real ShowErrorBox " + kCaption + ": " + kGameMissing,
                                            "real CreateWindow", "real ShowWindow"}));
  // The window was disabled around the box and enabled again before the real one existed; the real
  // one starts disabled, so it must have taken over the latest state.
  EXPECT_TRUE(real_->view->enabled);
}

TEST_F(DeferredToolkitTest, QuitBeforeTheToolkitIsMadeReachesIt) {
  toolkit_.Start();
  ui::View& view = toolkit_.CreateWindow(events_);
  view.SetFlag(Setting::Autostart, true);
  events_.on_showing = [&] {
    toolkit_.Quit();                                    // the game started and the window closed...
    toolkit_.ShowErrorReport("Unable to create file");  // ...but a box is needed after all
  };
  toolkit_.ShowWindow();
  toolkit_.Run();
  // The early quit is remembered and replayed right after Start, ahead of the report. No real
  // window is created or shown after it, yet Run is still passed on to the real toolkit.
  EXPECT_EQ(log_, (std::vector<std::string>{"Showing", "made", "real Start", "real Quit",
                                            "real ShowErrorReport Unable to create file", "real Run"}));
}

TEST(MakeProgramToolkit, OffMakesTheRealToolkitAtOnceOnDefersIt) {
  int made = 0;
  ui::Toolkit* real = nullptr;
  std::vector<std::string> log;
  auto factory = [&]() -> std::unique_ptr<ui::Toolkit> {
    ++made;
    auto toolkit = std::make_unique<FakeToolkit>(log);
    real = toolkit.get();
    return toolkit;
  };

  const std::unique_ptr<ui::Toolkit> direct = ui::MakeProgramToolkit(factory, false);
  EXPECT_EQ(made, 1);
  // With false the factory's own object is returned, with no wrapper around it.
  EXPECT_EQ(direct.get(), real);

  made = 0;
  real = nullptr;
  const std::unique_ptr<ui::Toolkit> deferred = ui::MakeProgramToolkit(factory, true);
  EXPECT_EQ(made, 0);
  deferred->Start();
  // A box needs no window, so it is enough to make the real toolkit without calling CreateWindow
  // first.
  deferred->ShowErrorBox("text", "caption");
  EXPECT_EQ(made, 1);
  EXPECT_NE(deferred.get(), real);
  EXPECT_EQ(log.back(), "real ShowErrorBox caption: text");
}

// The program frame over a DeferredToolkit whose real toolkit is the frame tests' fake: a launcher
// in its folder, with real settings files.
class DeferredProgramTest : public ::testing::Test {
 protected:
  // A host whose game start can be followed by something (a settings file that then cannot be stored).
  struct Host : fake::FakeHost {
    using fake::FakeHost::FakeHost;
    // The callback runs after the base has recorded the start and before the program learns the
    // result, so a change it makes to the settings file falls between the start and the store that
    // follows.
    bool StartProcess(const std::string& path, const std::string& command, std::string& error_text) override {
      const bool started = fake::FakeHost::StartProcess(path, command, error_text);
      if (after_start) after_start();
      return started;
    }
    std::function<void()> after_start;
  };

  DeferredProgramTest()
      : host_(log_), toolkit_([this]() -> std::unique_ptr<ui::Toolkit> {
          log_.push_back("made");
          // Once this toolkit exists, its destructor fails the test if the loop ends before the
          // scripted close has run.
          auto real = std::make_unique<fake::FakeToolkit>(log_);
          real_ = real.get();
          // The user closes the window once it is there.
          real_->Then([this] {
            // Looked up when the action runs, not when it is scripted, so a test can set it at any
            // time before the loop gets there.
            if (before_close_) before_close_();
            real_->events->CloseRequested();
          });
          return real;
        }) {
    host_.command_line = "\"" + fake::Utf8(folder_.Launcher()) + "\"";
    host_.executable_path = fake::Utf8(folder_.Launcher());
  }

  void StoreAutostart(const char* resolution) {
    fake::WriteSettingsFile(folder_.Settings(), WithAutostart(resolution));
  }
  // Serves both as what is written to the file and as what the window and the stored file are
  // compared with.
  static launch::LaunchSettings WithAutostart(const char* resolution) {
    launch::LaunchSettings settings = launch::DesignedDefaults();
    settings.SetFlag(Setting::Autostart, true);
    settings.SetText(Setting::Resolution, resolution);
    return settings;
  }
  launch::LaunchSettings Stored() const { return fake::ReadSettingsFile(folder_.Settings()); }
  // The index of the first matching entry. An absent entry gives log_.size(), past every real
  // index, so equality with the size means it never happened, and an absent left side makes
  // EXPECT_LT fail.
  std::size_t At(const std::string& entry) const {
    return static_cast<std::size_t>(std::find(log_.begin(), log_.end(), entry) - log_.begin());
  }

  fake::Log log_;
  test_support::LauncherFolder folder_;
  Host host_;
  fake::FakeDisk disk_;
  fake::FakeToolkit* real_ = nullptr;
  std::function<void()> before_close_;
  ui::DeferredToolkit toolkit_;
};

TEST_F(DeferredProgramTest, AutostartThatFindsItsGameStartsItAndStoresWithoutAnyToolkit) {
  folder_.PutGameBytes();
  StoreAutostart("800x600");
  // Gone once the game started, so that only the closing store can bring it back.
  host_.after_start = [this] { std::filesystem::remove(folder_.Settings()); };

  EXPECT_EQ(ui::RunProgram(toolkit_, host_, disk_), 0);
  EXPECT_EQ(real_, nullptr) << "the toolkit was made";
  EXPECT_EQ(At("made"), log_.size());
  ASSERT_EQ(host_.starts.size(), 1u);
  EXPECT_EQ(host_.starts[0].path, fake::Utf8(folder_.Game()));
  // "800x600" is split at the x into the two numbers of the command line.
  EXPECT_NE(host_.starts[0].command.find("-width 800 -height 600 "), std::string::npos)
      << host_.starts[0].command;
  EXPECT_EQ(Stored(), WithAutostart("800x600"));
}

TEST_F(DeferredProgramTest, AutostartWithTheGameMissingShowsTheBoxThenTheWindowWithTheSameState) {
  StoreAutostart("1280x720");
  EXPECT_EQ(ui::RunProgram(toolkit_, host_, disk_), 0);
  ASSERT_NE(real_, nullptr);
  ASSERT_EQ(real_->boxes.size(), 1u);
  EXPECT_EQ(real_->boxes[0].text, kGameMissing);
  EXPECT_EQ(real_->boxes[0].caption, kCaption);
  // This chain pins the order: the toolkit is made and started for the box, and the window is
  // created after it and becomes visible before the run quits.
  EXPECT_LT(At("made"), At("Start"));
  EXPECT_LT(At("Start"), At("Box " + kGameMissing));
  EXPECT_LT(At("Box " + kGameMissing), At("CreateWindow"));
  EXPECT_LT(At("CreateWindow"), At("Visible"));
  EXPECT_LT(At("Visible"), At("Quit"));
  EXPECT_EQ(real_->view.values, WithAutostart("1280x720")) << "the window shows what was read";
  EXPECT_TRUE(real_->view.enabled);
  EXPECT_TRUE(host_.starts.empty());
  EXPECT_EQ(Stored(), WithAutostart("1280x720"));
}

TEST_F(DeferredProgramTest, AutostartWithABadResolutionIsReportedThenTheWindowShowsIt) {
  folder_.PutGameBytes();
  // Without an x there is just part 0, "1920"; asking for part 1 as the height gives the list
  // index error checked below.
  StoreAutostart("1920");
  EXPECT_EQ(ui::RunProgram(toolkit_, host_, disk_), 0);
  ASSERT_NE(real_, nullptr);
  ASSERT_EQ(real_->reports.size(), 1u);
  // rfind from position 0 can match only at the very start, so this tests a prefix and leaves the
  // rest of the report open.
  EXPECT_EQ(real_->reports[0].rfind("List index (1) out of bounds.\r\n", 0), 0u) << real_->reports[0];
  EXPECT_LT(At("Start"), At("Report"));
  EXPECT_LT(At("Report"), At("CreateWindow"));
  EXPECT_LT(At("Visible"), At("Quit"));
  EXPECT_EQ(real_->view.values, WithAutostart("1920"));
  EXPECT_TRUE(host_.starts.empty());
}

TEST_F(DeferredProgramTest, AutostartWhoseStoreFailsReportsThenTheWindowStaysBesideTheGame) {
  folder_.PutGameBytes();
  StoreAutostart("1920x1080");
  // Blocked only after the start, so the settings are still read normally and it is the closing
  // store that fails.
  host_.after_start = [this] { folder_.BlockSettings(); };
  before_close_ = [this] {
    // Runs in the loop just before the user's close: the run must still be going, and unblocking
    // the file here lets that second close store and quit.
    EXPECT_FALSE(real_->quit) << "the failed close ended the run";
    folder_.UnblockSettings();
  };
  EXPECT_EQ(ui::RunProgram(toolkit_, host_, disk_), 0);
  EXPECT_EQ(host_.starts.size(), 1u);
  ASSERT_NE(real_, nullptr);
  ASSERT_EQ(real_->reports.size(), 1u);
  EXPECT_EQ(real_->reports[0].rfind("Unable to create file \"" + fake::Utf8(folder_.Settings()) + "\": ", 0),
            0u)
      << real_->reports[0];
  EXPECT_LT(At("StartProcess"), At("Report"));
  EXPECT_LT(At("Report"), At("CreateWindow"));
  EXPECT_LT(At("CreateWindow"), At("Quit"));
  EXPECT_EQ(real_->view.values, WithAutostart("1920x1080"));
  EXPECT_TRUE(real_->view.enabled);
  // The window as a whole is enabled so that it can be closed, while launching alone is switched
  // off because the game already runs.
  EXPECT_FALSE(real_->view.launch_enabled) << "the window beside the game offers a second launch";
  EXPECT_TRUE(real_->quit);
  EXPECT_EQ(Stored(), WithAutostart("1920x1080")) << "the later close stored";
}

}  // namespace
