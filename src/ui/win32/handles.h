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

// The function `name` of a system module, looked up at run time so that the program keeps no
// import of it: null when the module (may be null) or the function is missing. Through void(*)(),
// the one function pointer type that converts to any other without a warning; `Function` must be
// the function's true type, calling convention included. Never throws.
template <class Function>
Function ModuleFunction(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                : nullptr;
}

// The DPI the layout was designed for, and the system's DPI as this system-DPI-aware process sees
// it (the design's when the system does not answer); never throws.
inline constexpr int kDesignDpi = 96;
int SystemDpi();

// The font the system uses for message boxes (the non-client metrics' message font), at the
// system's size: the font of the boxes. Null when the system does not answer; never throws.
UniqueFont CreateMessageFont();

// The font of the window's controls: the message font's face at the pixel height it has at 96 DPI.
// The window keeps its designed pixels at every DPI, so on a screen above 96 DPI the system's
// larger font would no longer fit them. At 96 DPI the same as CreateMessageFont. Null when the
// system does not answer; never throws.
UniqueFont CreateControlFont();

}  // namespace ui
