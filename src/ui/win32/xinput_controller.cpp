#include "ui/win32/xinput_controller.h"

#include <algorithm>
#include <string>

namespace ui {

ControllerReading FromXInput(const XINPUT_GAMEPAD& pad) {
  ControllerReading reading;
  reading.dpad_up = (pad.wButtons & XINPUT_GAMEPAD_DPAD_UP) != 0;
  reading.dpad_down = (pad.wButtons & XINPUT_GAMEPAD_DPAD_DOWN) != 0;
  reading.dpad_left = (pad.wButtons & XINPUT_GAMEPAD_DPAD_LEFT) != 0;
  reading.dpad_right = (pad.wButtons & XINPUT_GAMEPAD_DPAD_RIGHT) != 0;
  reading.a = (pad.wButtons & XINPUT_GAMEPAD_A) != 0;
  reading.b = (pad.wButtons & XINPUT_GAMEPAD_B) != 0;
  reading.start = (pad.wButtons & XINPUT_GAMEPAD_START) != 0;
  reading.stick_x = pad.sThumbLX;
  reading.stick_y = std::min(-static_cast<int>(pad.sThumbLY), 32767);
  return reading;
}

bool XInputController::Load() {
  load_tried_ = true;
  for (const wchar_t* name : {L"xinput1_4.dll", L"xinput9_1_0.dll"}) {
    HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER) {
      // Vista and 7 without the update that brought the search flags: the full path in the system
      // folder, which the loader takes as it is.
      wchar_t folder[MAX_PATH];
      const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
      if (length > 0 && length < MAX_PATH)
        module = LoadLibraryExW((std::wstring(folder, length) + L"\\" + name).c_str(), nullptr, 0);
    }
    get_state_ = ModuleFunction<decltype(&::XInputGetState)>(module, "XInputGetState");
    if (get_state_) {
      library_.reset(module);
      return true;
    }
    if (module) FreeLibrary(module);
  }
  return false;
}

std::optional<ControllerReading> XInputController::Read() {
  if (!load_tried_ && !Load()) return std::nullopt;
  if (!get_state_) return std::nullopt;
  XINPUT_STATE state{};
  if (user_ < XUSER_MAX_COUNT) {
    if (get_state_(user_, &state) == ERROR_SUCCESS) return FromXInput(state.Gamepad);
    user_ = XUSER_MAX_COUNT;
    calls_without_controller_ = 0;
  }
  if (calls_without_controller_++ % kLookForControllerEvery != 0) return std::nullopt;
  for (DWORD user = 0; user < XUSER_MAX_COUNT; ++user) {
    if (get_state_(user, &state) == ERROR_SUCCESS) {
      user_ = user;
      return FromXInput(state.Gamepad);
    }
  }
  return std::nullopt;
}

}  // namespace ui
