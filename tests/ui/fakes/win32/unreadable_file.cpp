/*
 * Writes a small file and then holds it open with share mode 0 until destruction, so that other
 * attempts to open it fail meanwhile.
 */
#include "ui/unreadable_file.h"

#include <windows.h>

#include <fstream>

namespace fake {

struct UnreadableFile::State {
  HANDLE handle = INVALID_HANDLE_VALUE;
};

UnreadableFile::UnreadableFile(const std::filesystem::path& path) : state_(std::make_unique<State>()) {
  // The temporary stream closes with this statement, before the exclusive open below.
  std::ofstream(path) << "[Settings]\r\n";
  state_->handle =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

UnreadableFile::~UnreadableFile() {
  if (state_->handle != INVALID_HANDLE_VALUE) CloseHandle(state_->handle);
}

}  // namespace fake
