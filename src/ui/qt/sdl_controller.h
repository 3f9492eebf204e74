// The first connected game controller on Linux, through SDL2's game-controller API (Debian's
// libsdl2), which knows the layouts of the common controllers and maps them to the Xbox layout.
// No Qt here: the window module reads it on a thread of its own (controller_thread.h).
#pragma once

#include <memory>
#include <optional>

#include "ui/qt/controller_thread.h"

namespace ui {

class SdlController final : public ControllerSource {
 public:
  SdlController();
  // Closes the controller and ends SDL's game-controller part (the library stays loaded).
  ~SdlController() override;
  SdlController(const SdlController&) = delete;
  SdlController& operator=(const SdlController&) = delete;

  // The reading of the first connected game controller; nullopt when there is none. SDL is loaded
  // (libSDL2-2.0.so.0, opened at run time so that nothing of it loads with the window module) and
  // its game-controller part started at the first call, never before; a library whose start fails
  // is closed again, and without SDL there is no controller. Each call takes up controllers plugged
  // in or pulled out since the last one. SDL installs no signal handler of its own, whatever the
  // environment says. Never throws (but bad_alloc).
  std::optional<ControllerReading> Read() override;

  // Whether SDL is loaded and started (false before the first Read and when it could not be); asked
  // on the thread that reads.
  bool Started() const;

 private:
  struct Sdl;
  std::unique_ptr<Sdl> sdl_;
  bool start_tried_ = false;
};

}  // namespace ui
