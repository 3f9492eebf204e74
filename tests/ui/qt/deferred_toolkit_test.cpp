// The launcher's stand-in toolkit against a fake real toolkit: when the real one is made, what it
// is asked, and what the window's values become.
#include "ui/qt/deferred_toolkit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using launch::Setting;

struct FakeView : ui::View {
  explicit FakeView(ui::WindowEvents& e) : events(e), values(launch::LaunchSettings{}) {}
  bool Flag(Setting s) const override { return values.Flag(s); }
  void SetFlag(Setting s, bool on) override { values.SetFlag(s, on); }
  std::string Text(Setting s) const override { return values.Text(s); }
  void SetText(Setting s, const std::string& t) override { values.SetText(s, t); }
  bool Enabled() const override { return enabled; }
  void SetEnabled(bool on) override { enabled = on; }
  // Only reports the request; the view itself stays alive, so a test can go on using it after a
  // close.
  void Close() override { events.CloseRequested(); }
  ui::WindowEvents& events;
  launch::LaunchSettings values;
  bool enabled = false;
};

// Records the calls in one log shared with the frame's events.
struct FakeToolkit : ui::Toolkit {
  explicit FakeToolkit(std::vector<std::string>& l) : log(l) {}
  void Start() override { log.push_back("real Start"); }
  ui::View& CreateWindow(ui::WindowEvents& e) override {
    log.push_back("real CreateWindow");
    view = std::make_unique<FakeView>(e);
    return *view;
  }
  // Raises Showing on the events object that CreateWindow was given, so CreateWindow has to come
  // first: view is null until then. When the deferred toolkit has already run the frame's Showing,
  // this second one must not reach the frame.
  void ShowWindow() override {
    log.push_back("real ShowWindow");
    view->events.Showing();
  }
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

struct FrameEvents : ui::WindowEvents {
  explicit FrameEvents(std::vector<std::string>& l) : log(l) {}
  void Showing() override {
    log.push_back("Showing");
    // Logged before the callback runs, so whatever the callback causes stands after "Showing" in
    // the log. Tests that set no callback leave the function empty, and calling an empty
    // std::function would throw.
    if (on_showing) on_showing();
  }
  void CloseRequested() override { log.push_back("CloseRequested"); }
  void LaunchClicked() override { log.push_back("LaunchClicked"); }
  std::vector<std::string>& log;
  std::function<void()> on_showing;
};

class DeferredToolkitTest : public ::testing::Test {
 protected:
  // The lambda is the factory that the deferred toolkit calls when it needs the real one. "made"
  // marks that moment in the log, and real_ keeps a plain pointer for inspection while ownership
  // goes to the caller; a null real_ means the factory never ran.
  DeferredToolkitTest()
      : toolkit_([this] {
          log_.push_back("made");
          auto real = std::make_unique<FakeToolkit>(log_);
          real_ = real.get();
          return real;
        }),
        events_(log_) {}

  // Declared before toolkit_ and events_, which reach it by reference, so it is built first and
  // destroyed last.
  std::vector<std::string> log_;
  FakeToolkit* real_ = nullptr;
  ui::DeferredToolkit toolkit_;
  FrameEvents events_;
};

TEST_F(DeferredToolkitTest, AutostartThatEndsTheRunInShowingNeverMakesTheToolkit) {
  toolkit_.Start();
  ui::View& view = toolkit_.CreateWindow(events_);
  view.SetFlag(Setting::Autostart, true);
  // Both calls come while ShowWindow is still running, before a real toolkit exists. The Quit has
  // to be enough for ShowWindow and the later Run to return without making one.
  events_.on_showing = [&] {
    view.Close();
    toolkit_.Quit();
  };
  toolkit_.ShowWindow();
  toolkit_.Run();
  EXPECT_EQ(log_, (std::vector<std::string>{"Showing", "CloseRequested"}));
  EXPECT_EQ(real_, nullptr);
}

TEST_F(DeferredToolkitTest, ValuesHoldTheDesignedDefaultsAndWhatWasSet) {
  toolkit_.Start();
  ui::View& view = toolkit_.CreateWindow(events_);
  EXPECT_EQ(view.Text(Setting::Language), "english");
  EXPECT_TRUE(view.Flag(Setting::VSync));
  EXPECT_TRUE(view.Enabled());
  // The spaces around the size check that text comes back exactly as it was set, untrimmed.
  view.SetText(Setting::Resolution, " 1280x720 ");
  view.SetFlag(Setting::VSync, false);
  view.SetEnabled(false);
  EXPECT_EQ(view.Text(Setting::Resolution), " 1280x720 ");
  EXPECT_FALSE(view.Flag(Setting::VSync));
  EXPECT_FALSE(view.Enabled());
  // Not even "made" is logged: creating the window, reading it and writing to it all work without
  // the real toolkit.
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
  // Comparing whole settings also catches a value that was lost or changed without being set here.
  launch::LaunchSettings expected = launch::DesignedDefaults();
  expected.SetText(Setting::FPS, "144fps");
  expected.SetFlag(Setting::DevMode, true);
  EXPECT_EQ(real_->view->values, expected);
  EXPECT_TRUE(real_->view->enabled);

  // From now on the real window holds the state.
  view.SetText(Setting::Language, "german");
  // The view reference was taken before the real window existed and must stay valid, now
  // forwarding in both directions.
  EXPECT_EQ(real_->view->values.Text(Setting::Language), "german");
  real_->view->SetFlag(Setting::NoMusic, true);
  EXPECT_TRUE(view.Flag(Setting::NoMusic));
  view.SetEnabled(false);
  EXPECT_FALSE(real_->view->enabled);

  log_.clear();
  real_->view->events.LaunchClicked();
  real_->view->Close();
  // The third event: closing through the early reference goes to the real view, which reports it
  // to the frame just as its own Close did.
  view.Close();
  EXPECT_EQ(log_, (std::vector<std::string>{"LaunchClicked", "CloseRequested", "CloseRequested"}));
}

TEST_F(DeferredToolkitTest, BoxesMakeTheToolkitStartedAndKeepItForTheWindow) {
  toolkit_.Start();
  ui::View& view = toolkit_.CreateWindow(events_);
  // The window is disabled only around the box and enabled again before the real window is made,
  // so the real one must end up enabled.
  events_.on_showing = [&] {
    view.SetEnabled(false);
    toolkit_.ShowErrorBox("File vorna.exe not found!", "Vorna Launcher");
    view.SetEnabled(true);
  };
  // A box before ShowWindow makes and starts the toolkit but creates no window. The box inside
  // Showing then uses the same toolkit, so "made" and "real Start" appear once, and "real
  // CreateWindow" follows only after Showing.
  EXPECT_EQ(toolkit_.ShowErrorReport("text"), ui::ReportAnswer::Abort);
  toolkit_.ShowWindow();
  EXPECT_EQ(log_, (std::vector<std::string>{"made", "real Start", "real ShowErrorReport text", "Showing",
                                            "real ShowErrorBox Vorna Launcher: File vorna.exe not found!",
                                            "real CreateWindow", "real ShowWindow"}));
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
  // The early Quit is held until the box forces the toolkit into being, then passed on after Start
  // and ahead of the box. No window is created, yet Run is forwarded because a real toolkit now
  // exists.
  EXPECT_EQ(log_, (std::vector<std::string>{"Showing", "made", "real Start", "real Quit",
                                            "real ShowErrorReport Unable to create file", "real Run"}));
}

}  // namespace
