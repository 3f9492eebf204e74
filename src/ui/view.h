// The launcher window as the launch logic sees it: the nine setting controls, the window's and
// the Launch button's enabled state and the window's close operation. Implemented by the Win32
// window, the Qt window and a fake in tests. Setting a control from the program raises no event.
#pragma once

#include <string>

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

}  // namespace ui
