// The game controller in the Win32 window: one object owns the timer, the XInput reader (whose
// library is loaded off the window's thread, and which the timer reads on it) and the turning of
// readings into keys (controller.h), and delivers the keys as the keyboard's: to the window's
// controls through the dialog manager, or to the launcher's box that is shown.
#pragma once

#include "ui/win32/win32_api.h"

#include <optional>
#include <string>

#include "ui/controller.h"
#include "ui/win32/xinput_controller.h"

namespace ui {

class Win32Window;

class ControllerInput {
 public:
  // The window's timer and message that this object takes (the window passes them on).
  static constexpr UINT_PTR kTimer = 1;
  static constexpr UINT kLoadedMessage = WM_APP + 1;

  explicit ControllerInput(Win32Window& window) : window_(window) {}
  ControllerInput(const ControllerInput&) = delete;
  ControllerInput& operator=(const ControllerInput&) = delete;

  // From now on the controller is read while the window or one of the launcher's boxes is the
  // foreground window (looked at every poll interval); XInput is loaded, on a thread of its own,
  // the first time. Nothing is loaded or read before.
  void Start();
  // The window's timer.
  void Poll();
  // kLoadedMessage: the loading thread is done.
  void Loaded() { controller_.Loaded(); }
  // A list's drop-down opens (CBN_DROPDOWN): what it shows now is what B and Start come back to.
  void ListOpening(HWND list);

 private:
  ControllerWindowState State() const;
  void DeliverKey(WindowKey key);
  void DeliverToWindow(WindowKey key);
  void DeliverToBox(WindowKey key);
  // Closes the open drop-down and puts back what it showed when it opened: Escape would keep the
  // entry that the arrows moved to.
  void CloseListWithoutChange();

  Win32Window& window_;
  XInputController controller_;
  ControllerKeys keys_;
  bool started_ = false;
  bool reading_ = false;  // the launcher was active at the last poll
  struct OpenedList {
    HWND list = nullptr;
    LRESULT selection = CB_ERR;
    std::wstring text;
  } opened_list_;
};

}  // namespace ui
