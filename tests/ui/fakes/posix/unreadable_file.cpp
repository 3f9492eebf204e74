#include "ui/unreadable_file.h"

namespace fake {

// Reading a process's memory at address 0 fails with an I/O error, whoever reads it.
struct UnreadableFile::State {};

UnreadableFile::UnreadableFile(const std::filesystem::path& path) : state_(std::make_unique<State>()) {
  std::filesystem::create_symlink("/proc/self/mem", path);
}

UnreadableFile::~UnreadableFile() = default;

}  // namespace fake
