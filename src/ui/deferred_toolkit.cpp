/*
 * Stands in for the program's toolkit and puts off making the real one. Calls on the view it hands
 * out reach plain values until ShowWindow attaches a real window, and that window afterwards; the
 * real window's events come back through a filter that drops Showing. Start and Quit leave flags
 * behind, so that Real can repeat them on a toolkit made later. CreateWindow has to come before
 * ShowWindow, which uses the window without a check.
 */
#include "ui/deferred_toolkit.h"

#include <cstddef>
#include <utility>

namespace ui {

class DeferredToolkit::Window final : public View {
 public:
  explicit Window(WindowEvents& events) : events_(events) {}

  bool Flag(launch::Setting setting) const override { return Current().Flag(setting); }
  void SetFlag(launch::Setting setting, bool checked) override { Current().SetFlag(setting, checked); }
  std::string Text(launch::Setting setting) const override { return Current().Text(setting); }
  void SetText(launch::Setting setting, const std::string& text) override {
    Current().SetText(setting, text);
  }
  bool Enabled() const override { return Current().Enabled(); }
  void SetEnabled(bool enabled) override { Current().SetEnabled(enabled); }
  void SetLaunchEnabled(bool enabled) override { Current().SetLaunchEnabled(enabled); }
  // Goes straight to the events even after Attach, so a close request takes the same path whether
  // or not a real window exists.
  void Close() override { events_.CloseRequested(); }

  WindowEvents& Events() { return events_; }

  // The real window takes over the values and from now on holds the state.
  void Attach(View& real) {
    // Copied before real_ is set: if a step here throws, the view goes on answering from the
    // values.
    launch::CopySettings(values_, real);
    real.SetEnabled(values_.enabled);
    real.SetLaunchEnabled(values_.launch_enabled);
    real_ = &real;
  }

 private:
  View& Current() { return real_ ? *real_ : static_cast<View&>(values_); }
  const View& Current() const { return real_ ? *real_ : static_cast<const View&>(values_); }

  WindowEvents& events_;
  ValuesView values_;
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

Toolkit& DeferredToolkit::Real() {
  if (!real_) {
    real_ = make_toolkit_();
    // Repeated in the order Start, Quit. A box asked for after Quit still makes the toolkit, which
    // then learns of the quit too.
    if (started_) real_->Start();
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
  // Showing may have called Quit through the frame; leaving before Real() is what spares such a
  // run the real toolkit.
  if (quit_) return;
  Toolkit& real = Real();
  // Kept in a member because the real window holds a reference to it for as long as it lives.
  shown_events_ = std::make_unique<ShownEvents>(window_->Events());
  // Attached before the window is shown, so that it first appears with whatever Showing changed in
  // the values.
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
