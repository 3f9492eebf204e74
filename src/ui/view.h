// The launcher window as the launch logic sees it: the nine setting controls, the window's and
// the Launch button's enabled state and the window's close operation. Implemented by the Win32
// window, the Qt window and ValuesView below. Setting a control from the program raises no event.
#pragma once

#include <string>
#include <utility>

#include "launch/settings.h"

namespace ui {

class View {
 public:
  virtual ~View() = default;

  // A check box's checked state (flag settings only).
  virtual bool Flag(launch::Setting setting) const = 0;
  virtual void SetFlag(launch::Setting setting, bool checked) = 0;

  // A drop-down list's current text, UTF-8 (text settings only). Set shows exactly that text,
  // whether or not it is one of the list's entries.
  virtual std::string Text(launch::Setting setting) const = 0;
  virtual void SetText(launch::Setting setting, const std::string& text) = 0;

  // The window's enabled state (it takes no input while disabled).
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;

  // Whether the Launch button takes clicks and keys, apart from the window's enabled state. A
  // disabled button is drawn as such and skipped by the focus.
  virtual void SetLaunchEnabled(bool enabled) = 0;

  // The window's close operation, the same as the user's closing it: runs the close handler and,
  // unless it raised, ends the program's event loop. Errors of the close handler are reported
  // inside; Close itself does not throw.
  virtual void Close() = 0;
};

// A window's state as plain values, without a window: the nine settings (the designed defaults
// unless told otherwise), enabled, Launch enabled; Close does nothing. What the program holds before
// a real window exists (DeferredToolkit), and what the settings operations run on where there is no
// window at all (the benchmarks, the test tools, the tests' fake view).
class ValuesView : public View {
 public:
  explicit ValuesView(launch::LaunchSettings settings = launch::DesignedDefaults())
      : values(std::move(settings)) {}

  bool Flag(launch::Setting setting) const override { return values.Flag(setting); }
  void SetFlag(launch::Setting setting, bool checked) override { values.SetFlag(setting, checked); }
  std::string Text(launch::Setting setting) const override { return values.Text(setting); }
  void SetText(launch::Setting setting, const std::string& text) override { values.SetText(setting, text); }
  bool Enabled() const override { return enabled; }
  void SetEnabled(bool on) override { enabled = on; }
  void SetLaunchEnabled(bool on) override { launch_enabled = on; }
  void Close() override {}

  launch::LaunchSettings values;
  bool enabled = true;
  bool launch_enabled = true;
};

}  // namespace ui
