// Owners for the few Windows handles the window code creates.
#pragma once

#include "ui/win32/win32_api.h"

#include <memory>
#include <type_traits>

namespace ui {

// A window that the system destroys first must be released from its UniqueWindow, or it would be
// destroyed twice.
struct WindowDestroyer {
  void operator()(HWND window) const { DestroyWindow(window); }
};
using UniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

// Select a font out of any device context before its owner goes.
struct GdiObjectDeleter {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;

// Gives back one reference, so it suits modules from LoadLibrary, not from GetModuleHandle.
struct ModuleFreer {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
using UniqueModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

}  // namespace ui
