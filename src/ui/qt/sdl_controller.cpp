#include "ui/qt/sdl_controller.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include "system/posix/handles.h"

namespace ui {

// The library and the functions the window uses, typed from SDL's own declarations.
struct SdlController::Sdl {
  sys::UniqueLibrary library;
  decltype(&::SDL_SetHintWithPriority) set_hint = nullptr;
  decltype(&::SDL_InitSubSystem) init_subsystem = nullptr;
  decltype(&::SDL_QuitSubSystem) quit_subsystem = nullptr;
  decltype(&::SDL_JoystickEventState) joystick_event_state = nullptr;
  decltype(&::SDL_GameControllerEventState) controller_event_state = nullptr;
  decltype(&::SDL_GameControllerUpdate) update = nullptr;
  decltype(&::SDL_NumJoysticks) count = nullptr;
  decltype(&::SDL_IsGameController) is_controller = nullptr;
  decltype(&::SDL_GameControllerOpen) open = nullptr;
  decltype(&::SDL_GameControllerClose) close = nullptr;
  decltype(&::SDL_GameControllerGetAttached) attached = nullptr;
  decltype(&::SDL_GameControllerGetButton) button = nullptr;
  decltype(&::SDL_GameControllerGetAxis) axis = nullptr;
  SDL_GameController* controller = nullptr;
  bool started = false;

  template <class Function>
  bool Find(Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(library.get(), name));
    return function != nullptr;
  }

  bool Start() {
    library.reset(dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL));
    if (!library) return false;
    if (!Find(set_hint, "SDL_SetHintWithPriority") || !Find(init_subsystem, "SDL_InitSubSystem") ||
        !Find(quit_subsystem, "SDL_QuitSubSystem") || !Find(joystick_event_state, "SDL_JoystickEventState") ||
        !Find(controller_event_state, "SDL_GameControllerEventState") ||
        !Find(update, "SDL_GameControllerUpdate") || !Find(count, "SDL_NumJoysticks") ||
        !Find(is_controller, "SDL_IsGameController") || !Find(open, "SDL_GameControllerOpen") ||
        !Find(close, "SDL_GameControllerClose") || !Find(attached, "SDL_GameControllerGetAttached") ||
        !Find(button, "SDL_GameControllerGetButton") || !Find(axis, "SDL_GameControllerGetAxis"))
      return false;
    // SIGINT and SIGTERM stay the process's: SDL would otherwise turn them into events nobody reads.
    // Over the environment's SDL_NO_SIGNAL_HANDLERS too, which a plain hint would yield to.
    set_hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    if (init_subsystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    started = true;
    // The state is read when the window asks; no event queue fills meanwhile.
    joystick_event_state(SDL_IGNORE);
    controller_event_state(SDL_IGNORE);
    return true;
  }

  ~Sdl() {
    if (controller) close(controller);
    if (started) quit_subsystem(SDL_INIT_GAMECONTROLLER);
    // A started library stays loaded: SDL's threads (device detection) may still be winding down.
    // One that never started has none and is closed by its owner.
    if (started) library.release();
  }
};

SdlController::SdlController() = default;
SdlController::~SdlController() = default;

bool SdlController::Started() const { return sdl_ && sdl_->started; }

std::optional<ControllerReading> SdlController::Read() {
  if (!start_tried_) {
    start_tried_ = true;
    sdl_ = std::make_unique<Sdl>();
    if (!sdl_->Start()) sdl_.reset();
  }
  if (!sdl_) return std::nullopt;
  Sdl& sdl = *sdl_;
  sdl.update();  // the state of every open controller, and the controllers plugged in or pulled out
  if (sdl.controller && !sdl.attached(sdl.controller)) {
    sdl.close(sdl.controller);
    sdl.controller = nullptr;
  }
  if (!sdl.controller) {
    for (int device = 0; device < sdl.count() && !sdl.controller; ++device)
      if (sdl.is_controller(device)) sdl.controller = sdl.open(device);
    if (!sdl.controller) return std::nullopt;
  }
  SDL_GameController* pad = sdl.controller;
  ControllerReading reading;
  reading.dpad_up = sdl.button(pad, SDL_CONTROLLER_BUTTON_DPAD_UP) != 0;
  reading.dpad_down = sdl.button(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN) != 0;
  reading.dpad_left = sdl.button(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) != 0;
  reading.dpad_right = sdl.button(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) != 0;
  reading.a = sdl.button(pad, SDL_CONTROLLER_BUTTON_A) != 0;
  reading.b = sdl.button(pad, SDL_CONTROLLER_BUTTON_B) != 0;
  reading.start = sdl.button(pad, SDL_CONTROLLER_BUTTON_START) != 0;
  reading.stick_x = sdl.axis(pad, SDL_CONTROLLER_AXIS_LEFTX);
  reading.stick_y = sdl.axis(pad, SDL_CONTROLLER_AXIS_LEFTY);  // SDL's y runs downwards, as ours
  return reading;
}

}  // namespace ui
