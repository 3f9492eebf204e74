/*
 * Answers the form's reads and writes from plain values until a window or box must appear, then
 * builds the real toolkit and hands the state over. Start and Quit leave flags that are replayed
 * on a toolkit made later. CreateWindow has to run before ShowWindow, which uses window_
 * unchecked.
 */
#include "ui/deferred_toolkit.h"

#include <cstddef>
#include <utility>

namespace ui {

// Each getter and setter picks its target by real_: the local fields while it is null, the real
// view afterwards. The local fields are not updated after the switch.
class DeferredToolkit::Window final : public View {
 public:
  explicit Window(WindowEvents& events) : events_(events), values_(launch::DesignedDefaults()) {}

  bool Flag(launch::Setting setting) const override {
    return real_ ? real_->Flag(setting) : values_.Flag(setting);
  }
  void SetFlag(launch::Setting setting, bool checked) override {
    if (real_)
      real_->SetFlag(setting, checked);
    else
      values_.SetFlag(setting, checked);
  }
  std::string Text(launch::Setting setting) const override {
    return real_ ? real_->Text(setting) : values_.Text(setting);
  }
  void SetText(launch::Setting setting, const std::string& text) override {
    if (real_)
      real_->SetText(setting, text);
    else
      values_.SetText(setting, text);
  }
  bool Enabled() const override { return real_ ? real_->Enabled() : enabled_; }
  void SetEnabled(bool enabled) override {
    if (real_)
      real_->SetEnabled(enabled);
    else
      enabled_ = enabled;
  }
  void SetLaunchEnabled(bool enabled) override {
    if (real_)
      real_->SetLaunchEnabled(enabled);
    else
      launch_enabled_ = enabled;
  }
  // Goes straight to the program's events in both states, so a close works even when no real
  // window exists.
  void Close() override { events_.CloseRequested(); }

  WindowEvents& Events() { return events_; }

  // The real window takes over the values and from now on holds the state.
  void Attach(View& real) {
    for (const launch::SettingInfo& info : launch::kSettings) {
      if (info.kind == launch::SettingKind::Flag)
        real.SetFlag(info.setting, values_.Flag(info.setting));
      else
        real.SetText(info.setting, values_.Text(info.setting));
    }
    // Carries over what Showing left behind: if a game started but the close was abandoned, the
    // window appears enabled with Launch still disabled.
    real.SetEnabled(enabled_);
    real.SetLaunchEnabled(launch_enabled_);
    // Set last, so a setter that throws above leaves this view on its own values.
    real_ = &real;
  }

 private:
  WindowEvents& events_;
  launch::LaunchSettings values_;
  bool enabled_ = true;
  bool launch_enabled_ = true;
  // Not owned; null until Attach.
  View* real_ = nullptr;
};

// The real window's events once the frame's Showing has run: passed on, except Showing itself.
class DeferredToolkit::ShownEvents final : public WindowEvents {
 public:
  explicit ShownEvents(WindowEvents& events) : events_(events) {}
  void Showing() override {}
  void CloseRequested() override { events_.CloseRequested(); }
  void LaunchClicked() override { events_.LaunchClicked(); }

 private:
  WindowEvents& events_;
};

DeferredToolkit::DeferredToolkit(ToolkitFactory make_toolkit) : make_toolkit_(std::move(make_toolkit)) {}

// The real toolkit goes before the views and events that its window refers to.
DeferredToolkit::~DeferredToolkit() { real_.reset(); }

// A box shown during Showing may already have made the toolkit; ShowWindow then gets that same
// one.
Toolkit& DeferredToolkit::Real() {
  if (!real_) {
    real_ = make_toolkit_();
    if (started_) real_->Start();
    // Replayed after Start, so a toolkit made for a box after Quit also learns that the run has
    // ended.
    if (quit_) real_->Quit();
  }
  return *real_;
}

void DeferredToolkit::Start() {
  started_ = true;
  if (real_) real_->Start();
}

View& DeferredToolkit::CreateWindow(WindowEvents& events) {
  window_ = std::make_unique<Window>(events);
  return *window_;
}

void DeferredToolkit::ShowWindow() {
  window_->Events().Showing();
  // An autostarted game that ends the run inside Showing leaves here, and Run then returns at once
  // unless a box made the toolkit.
  if (quit_) return;
  Toolkit& real = Real();
  // Stored in a member because the real window keeps using these events after this call returns.
  shown_events_ = std::make_unique<ShownEvents>(window_->Events());
  window_->Attach(real.CreateWindow(*shown_events_));
  real.ShowWindow();
}

void DeferredToolkit::Run() {
  if (real_) real_->Run();
}

void DeferredToolkit::Quit() {
  quit_ = true;
  if (real_) real_->Quit();
}

ReportAnswer DeferredToolkit::ShowErrorReport(const std::string& text) {
  return Real().ShowErrorReport(text);
}

void DeferredToolkit::ShowErrorBox(const std::string& text, const std::string& caption) {
  Real().ShowErrorBox(text, caption);
}

std::unique_ptr<Toolkit> MakeProgramToolkit(DeferredToolkit::ToolkitFactory make_toolkit,
                                            bool instant_autostart) {
  if (!instant_autostart) return make_toolkit();
  return std::make_unique<DeferredToolkit>(std::move(make_toolkit));
}

}  // namespace ui
