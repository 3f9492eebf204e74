// What every part of the Qt window module shares: texts into Qt, and the guard around everything
// that Qt calls back.
#pragma once

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

namespace ui {

inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Runs a Qt slot or event handler. The frame's handlers report their own errors and throw nothing;
// anything that still arrives here would otherwise unwind through Qt, which cannot survive it, so
// the program ends the way the error report's Abort ends it: at once, with exit code 0.
template <class Handler>
void Guarded(Handler&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "launcher: %s\n", error.what());
    std::_Exit(0);
  } catch (...) {
    std::fprintf(stderr, "launcher: unknown error\n");
    std::_Exit(0);
  }
}

}  // namespace ui
