// A settings file that exists but cannot be read, even by an administrator or root: the store's
// "Unable to open file" case.
#pragma once

#include <filesystem>
#include <memory>

namespace fake {

class UnreadableFile {
 public:
  // POSIX: a symbolic link to a file whose reading fails (/proc/self/mem at its start). Windows: a
  // file held open by this process without any sharing.
  explicit UnreadableFile(const std::filesystem::path& path);
  UnreadableFile(const UnreadableFile&) = delete;
  UnreadableFile& operator=(const UnreadableFile&) = delete;
  ~UnreadableFile();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace fake
