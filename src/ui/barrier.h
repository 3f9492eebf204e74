// The barrier at the edges of the launcher's own code: a thread's body, a toolkit's callback and
// main. An exception that left one of them would unwind into the system's or a library's frames,
// which cannot carry it, or end the program through std::terminate: a crash, where the launcher
// ends with exit code 0 on every path.
#pragma once

#include <exception>
#include <string>

namespace ui {

// Runs `body` and answers whether it returned; false when it raised anything, with the error's
// message in `*message` when asked for (empty for an error that is no std::exception, or whose
// message could not be copied). Never throws.
template <typename Body>
bool RunCaught(Body&& body, std::string* message = nullptr) noexcept {
  try {
    body();
    return true;
  } catch (const std::exception& error) {
    if (message) {
      try {
        *message = error.what();
      } catch (...) {
        message->clear();
      }
    }
  } catch (...) {
    if (message) message->clear();
  }
  return false;
}

}  // namespace ui
