// The first connected XInput controller: what Windows, and Proton on a handheld, report a game
// controller through.
#pragma once

#include "ui/win32/win32_api.h"

#include <xinput.h>

#include <memory>
#include <optional>

#include "system/win32/handles.h"
#include "ui/controller.h"

namespace ui {

// XInput is loaded on a thread of its own, never on the window's (its DLL starts with the process's
// loader lock held), and only from the system folder: xinput1_4.dll, else xinput9_1_0.dll; a DLL of
// that name in the game's folder is never loaded. The program keeps no import of it. Without
// either DLL there is no controller.
class XInputController {
 public:
  XInputController();
  // What the loading thread finds after this is gone is freed by that thread.
  ~XInputController();
  XInputController(const XInputController&) = delete;
  XInputController& operator=(const XInputController&) = delete;

  // Starts loading XInput, the first time it is called; returns at once. When the thread is done it
  // posts `message` to `window`, a wake-up that carries nothing: Loaded() then takes what the thread
  // found. A loading that raises, or a thread the system refuses, finds no XInput.
  void StartLoading(HWND window, UINT message);
  // Takes what the loading thread found, once it is done; before, nothing.
  void Loaded();

  // The reading of the first connected controller; nullopt when none is connected or XInput is
  // not (yet) loaded. The controller in use is read at every call; while there is none, the four
  // slots are looked at again only every kLookForControllerEvery calls, since asking an empty slot
  // costs the system more. Never throws.
  std::optional<ControllerReading> Read();

 private:
  static constexpr unsigned kLookForControllerEvery = 60;

  struct Found;  // what the loading thread leaves here; the last of the two to let go frees it
  struct LoadRequest;
  static DWORD WINAPI LoadingThread(void* parameter);

  std::shared_ptr<Found> found_;
  bool loading_started_ = false;
  sys::UniqueModule library_;
  decltype(&::XInputGetState) get_state_ = nullptr;
  DWORD user_ = XUSER_MAX_COUNT;  // the slot in use; XUSER_MAX_COUNT: none
  unsigned calls_without_controller_ = 0;
};

}  // namespace ui
