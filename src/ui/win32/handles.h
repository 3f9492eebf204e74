// Owners for the few Windows handles the window code creates, and the system's message font.
#pragma once

#include "ui/win32/win32_api.h"

#include <memory>
#include <type_traits>

namespace ui {

struct WindowDestroyer {
  void operator()(HWND window) const { DestroyWindow(window); }
};
using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;

// The font the system uses for message boxes (the non-client metrics' message font): the user
// interface font of every control. Null when the system does not answer; never throws.
UniqueFont CreateMessageFont();

}  // namespace ui
