#include "ui/win32/xinput_controller.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "system/win32/system_library.h"
#include "ui/barrier.h"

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

}  // namespace

struct XInputController::Found {
  sys::UniqueModule module;
  decltype(&::XInputGetState) get_state = nullptr;
  // Set once the thread has written the two above; the window's thread reads them only after.
  std::atomic<bool> done{false};
};

namespace {

void LoadXInput(sys::UniqueModule& module, decltype(&::XInputGetState)& get_state) {
  for (const wchar_t* name : {L"xinput1_4.dll", L"xinput9_1_0.dll"}) {
    sys::UniqueModule candidate = sys::LoadSystemLibrary(name);
    get_state = ModuleFunction<decltype(&::XInputGetState)>(candidate.get(), "XInputGetState");
    if (get_state) {
      module = std::move(candidate);
      return;
    }
  }
}

}  // namespace

// The thread's one parameter, owned by the thread once it runs.
struct XInputController::LoadRequest {
  std::shared_ptr<Found> found;
  HWND window;
  UINT message;
};

DWORD WINAPI XInputController::LoadingThread(void* parameter) {
  const std::unique_ptr<LoadRequest> request(static_cast<LoadRequest*>(parameter));
  // What the loading raises finds no XInput, as missing DLLs do; the window goes on without.
  Found& found = *request->found;
  if (!RunCaught([&] { LoadXInput(found.module, found.get_state); })) {
    found.get_state = nullptr;
    found.module.reset();
  }
  found.done.store(true, std::memory_order_release);
  // Only a wake-up: a window that is gone, or that goes before it takes the message, loses nothing,
  // and what was found goes with the last owner.
  PostMessageW(request->window, request->message, 0, 0);
  return 0;
}

XInputController::XInputController() = default;
XInputController::~XInputController() = default;

void XInputController::StartLoading(HWND window, UINT message) {
  if (loading_started_) return;
  loading_started_ = true;
  found_ = std::make_shared<Found>();
  auto request = std::make_unique<LoadRequest>(LoadRequest{found_, window, message});
  // The thread's handle is not needed: nobody waits for it.
  const sys::UniqueKernelHandle thread(CreateThread(nullptr, 0, LoadingThread, request.get(), 0, nullptr));
  if (!thread) {
    found_.reset();  // no thread, no controller
    return;
  }
  static_cast<void>(request.release());  // the thread's now
}

void XInputController::Loaded() {
  if (!found_ || !found_->done.load(std::memory_order_acquire)) return;
  library_ = std::move(found_->module);
  get_state_ = found_->get_state;
  found_.reset();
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
