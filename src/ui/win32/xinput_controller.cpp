#include "ui/win32/xinput_controller.h"

#include <algorithm>
#include <string>

namespace ui {
namespace {

// A reading in XInput's terms as the window takes it (XInput's stick y runs upwards).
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

// What the loading thread found: the library and its reading function, or nothing.
struct LoadedXInput {
  HMODULE module = nullptr;
  decltype(&::XInputGetState) get_state = nullptr;
};

LoadedXInput LoadXInput() {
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
    const auto get_state = ModuleFunction<decltype(&::XInputGetState)>(module, "XInputGetState");
    if (get_state) return {module, get_state};
    if (module) FreeLibrary(module);
  }
  return {};
}

// Where the loading thread tells its result.
struct LoadRequest {
  HWND window;
  UINT message;
};

DWORD WINAPI LoadingThread(void* parameter) {
  const LoadRequest request = *static_cast<LoadRequest*>(parameter);
  delete static_cast<LoadRequest*>(parameter);
  auto* loaded = new LoadedXInput(LoadXInput());
  // A window that is gone takes nothing: the result is given back here.
  if (!PostMessageW(request.window, request.message, 0, reinterpret_cast<LPARAM>(loaded))) {
    if (loaded->module) FreeLibrary(loaded->module);
    delete loaded;
  }
  return 0;
}

}  // namespace

void XInputController::StartLoading(HWND window, UINT message) {
  if (loading_started_) return;
  loading_started_ = true;
  auto* request = new LoadRequest{window, message};
  HANDLE thread = CreateThread(nullptr, 0, LoadingThread, request, 0, nullptr);
  if (thread)
    CloseHandle(thread);
  else
    delete request;  // no thread, no controller
}

void XInputController::Loaded(LPARAM lparam) {
  auto* loaded = reinterpret_cast<LoadedXInput*>(lparam);
  if (!loaded) return;
  library_.reset(loaded->module);
  get_state_ = loaded->get_state;
  delete loaded;
}

std::optional<ControllerReading> XInputController::Read() {
  if (!get_state_) return std::nullopt;
  XINPUT_STATE state{};
  if (user_ < XUSER_MAX_COUNT) {
    if (get_state_(user_, &state) == ERROR_SUCCESS) return FromXInput(state.Gamepad);
    // Gone: this reading says so, and a controller found at the next call (the same one back, or
    // another slot's) starts afresh rather than carrying on from this one's buttons.
    user_ = XUSER_MAX_COUNT;
    calls_without_controller_ = 0;
    return std::nullopt;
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
