// The POSIX descriptors and streams that the platform files open, each with its owner
// (system/unique_handle.h).
#pragma once

#include <dirent.h>
#include <unistd.h>

#include "system/unique_handle.h"

namespace sys {

struct FdTraits {
  static constexpr int Invalid() noexcept { return -1; }
  static bool Close(int fd) noexcept { return ::close(fd) == 0; }
};
// A file descriptor.
using UniqueFd = UniqueHandle<FdTraits>;

struct DirTraits {
  static constexpr DIR* Invalid() noexcept { return nullptr; }
  static bool Close(DIR* listing) noexcept { return ::closedir(listing) == 0; }
};
// A folder listing (opendir).
using UniqueDir = UniqueHandle<DirTraits>;

}  // namespace sys
