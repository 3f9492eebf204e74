/*
 * Reads a window's text into a string and turns the system's last error into an exception.
 */
#include "ui/win32/win32_api.h"

#include <stdexcept>

namespace ui {

std::wstring WindowText(HWND window) {
  // The extra character holds the terminating null; the resize then keeps only what was copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void ThrowLastError(const char* what) {
  throw std::runtime_error(std::string(what) + " failed: error " + std::to_string(GetLastError()));
}

}  // namespace ui
