// A toolkit that keeps the window as plain values until a window or a box is really needed and
// only then makes the real toolkit. Starting a toolkit costs more than the whole Autostart run
// otherwise takes (on Linux it loads Qt; on Windows it registers the window class and builds a
// dozen controls); an Autostart run that finds its game never shows a window or a box, so it never
// starts one.
#pragma once

#include <functional>
#include <memory>

#include "launch/settings.h"
#include "ui/toolkit.h"
#include "ui/view.h"

namespace ui {

class DeferredToolkit final : public Toolkit {
 public:
  // `make_toolkit` makes the real toolkit, not yet started; it is called at most once. What it
  // throws passes out of the operation that needed the toolkit.
  using ToolkitFactory = std::function<std::unique_ptr<Toolkit>()>;
  explicit DeferredToolkit(ToolkitFactory make_toolkit);
  ~DeferredToolkit() override;

  // Start: remembered; the real toolkit is started as soon as it is made.
  void Start() override;
  // CreateWindow: a view of plain values holding the designed defaults; the real window takes
  // them over when it is made, and from then on the view passes everything on to it.
  View& CreateWindow(WindowEvents& events) override;
  // ShowWindow: events.Showing() runs first, on the values. When it ended the run (Quit), no window
  // is made at all. Otherwise the real window is made, takes over the values and is shown
  // (placed, then visible); Showing is not raised a second time.
  void ShowWindow() override;
  // Run: the real toolkit's loop when there is one; without one nothing is waiting, and it returns.
  void Run() override;
  void Quit() override;
  // The boxes make the real toolkit (started) if it is not made yet.
  ReportAnswer ShowErrorReport(const std::string& text) override;
  void ShowErrorBox(const std::string& text, const std::string& caption) override;

 private:
  class Window;
  class ShownEvents;
  Toolkit& Real();

  ToolkitFactory make_toolkit_;
  std::unique_ptr<Toolkit> real_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<ShownEvents> shown_events_;
  bool started_ = false;
  bool quit_ = false;
};

// The program's toolkit: with `instant_autostart` a DeferredToolkit over `make_toolkit`; without it
// the real toolkit, made at once by `make_toolkit` (what that throws passes out).
std::unique_ptr<Toolkit> MakeProgramToolkit(DeferredToolkit::ToolkitFactory make_toolkit,
                                            bool instant_autostart);

}  // namespace ui
