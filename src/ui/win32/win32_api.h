// <windows.h> for the window code, and the few helpers every file of it uses: the lookup of system
// functions at run time, a window's text, the system's last error as an exception.
#pragma once

#include <windows.h>
// It names CreateWindow as a macro, which would rename the toolkit's member of that name in every
// file that sees both; the window code calls CreateWindowExW by its own name.
#undef CreateWindow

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
std::wstring WindowText(HWND window);

// Throws std::runtime_error naming the call `what` that failed and the system's last error.
[[noreturn]] void ThrowLastError(const char* what);

}  // namespace ui
