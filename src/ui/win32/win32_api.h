// <windows.h> for the window code, and the few helpers every file of it uses: the lookup of system
// functions at run time, a window's text, the system's last error as an exception.
#pragma once

#include <windows.h>
// It names CreateWindow as a macro, which would rename the toolkit's member of that name in every
// file that sees both; the window code calls CreateWindowExW by its own name.
#undef CreateWindow

#include <stdexcept>
#include <string>

namespace ui {

// The function `name` of a system module, looked up at run time so that the program keeps no
// import of it: null when the module (may be null) or the function is missing. `Function` is the
// type of the declaration in the system's headers, `decltype(&::Name)`, so that the compiler checks
// the parameters and the calling convention for each machine. Through void(*)(), the one function
// pointer type that converts to any other without a warning. Never throws.
template <class Function>
Function ModuleFunction(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                : nullptr;
}

// The whole text of `window` (a control's caption or a list's text); never throws (but bad_alloc).
inline std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Throws std::runtime_error naming the call `what` that failed and the system's last error.
[[noreturn]] inline void ThrowLastError(const char* what) {
  throw std::runtime_error(std::string(what) + " failed: error " + std::to_string(GetLastError()));
}

}  // namespace ui
