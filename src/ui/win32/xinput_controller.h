// The first connected XInput controller: what Windows, and Proton on a handheld, report a game
// controller through.
#pragma once

#include "ui/win32/win32_api.h"

#include <xinput.h>

#include <optional>

#include "ui/controller.h"
#include "ui/win32/handles.h"

namespace ui {

// XInput is loaded at the first reading, never before (an Autostart run makes none), and only from
// the system folder: xinput1_4.dll, else xinput9_1_0.dll; a DLL of that name in the game's folder is
// never loaded. The program keeps no import of it. Without either DLL there is no controller.
class XInputController {
 public:
  XInputController() = default;
  XInputController(const XInputController&) = delete;
  XInputController& operator=(const XInputController&) = delete;

  // The reading of the first connected controller; nullopt when none is connected. The controller
  // in use is read at every call; while there is none, the four slots are looked at again only
  // every kLookForControllerEvery calls, since asking an empty slot costs the system more. Never
  // throws.
  std::optional<ControllerReading> Read();

 private:
  static constexpr unsigned kLookForControllerEvery = 60;

  bool Load();

  bool load_tried_ = false;
  UniqueModule library_;
  decltype(&::XInputGetState) get_state_ = nullptr;
  DWORD user_ = XUSER_MAX_COUNT;  // the slot in use; XUSER_MAX_COUNT: none
  unsigned calls_without_controller_ = 0;
};

// A reading in XInput's terms as the window takes it (XInput's stick y runs upwards).
ControllerReading FromXInput(const XINPUT_GAMEPAD& pad);

}  // namespace ui
