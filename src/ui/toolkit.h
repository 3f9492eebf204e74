// What a windowing toolkit supplies to the program frame (program.h): the window, the boxes and
// the event loop. Everything else (the order of events, the error report's text and answers, the
// close operation) is the frame's, so the Win32 and the Qt program cannot disagree.
#pragma once

#include <string>

#include "ui/view.h"

namespace ui {

// The window's events, raised by the toolkit and handled by the frame. A handler never throws
// back into the toolkit.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // The window is about to become visible for the first time (already placed).
  virtual void Showing() = 0;
  // The system's close request: the close button, Alt+F4, the system menu's Close.
  virtual void CloseRequested() = 0;
  // Button1 was clicked.
  virtual void LaunchClicked() = 0;
};

enum class ReportAnswer { Ok, Abort };

// The launcher's own message boxes (the game missing or not started), which the window logic shows:
// the toolkit's, since POSIX has no box without one.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // A plain box with an error icon, `caption`, `text` and one OK button, owned by no window;
  // returns when dismissed.
  virtual void ShowErrorBox(const std::string& text, const std::string& caption) = 0;
};

class Toolkit : public MessageBoxes {
 public:
  virtual ~Toolkit() = default;

  // Starts the toolkit: application title "Vorna Launcher", the icon "MAINICON".
  virtual void Start() = 0;

  // Builds the hidden window and its twelve controls from kLayout, holding the designed defaults,
  // wired to `events`. The returned view lives as long as the toolkit; its Close() calls
  // events.CloseRequested().
  virtual View& CreateWindow(WindowEvents& events) = 0;

  // Places the window centred on the primary screen, calls events.Showing(), and only then makes
  // the window visible.
  virtual void ShowWindow() = 0;

  // Runs the event loop until Quit() was called; then handles the messages already waiting and
  // returns. Quit() may be called before Run() (Autostart): Run() then makes one pass and returns.
  virtual void Run() = 0;
  virtual void Quit() = 0;

  // The error report: modal, owned by the active window, caption "Vorna Launcher", error icon,
  // `text`, the buttons "OK" (default, access key O) and "Abort". Escape and the box's close
  // button answer Ok.
  virtual ReportAnswer ShowErrorReport(const std::string& text) = 0;
};

}  // namespace ui
