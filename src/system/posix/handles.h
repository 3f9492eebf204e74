// The POSIX descriptors, listings, address lists and loaded libraries that the platform files and
// the Linux window module open, each kind with its one owner (system/unique_handle.h).
#pragma once

#include <dirent.h>
#include <dlfcn.h>
#include <netdb.h>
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

struct AddressInfoTraits {
  static constexpr addrinfo* Invalid() noexcept { return nullptr; }
  static bool Close(addrinfo* list) noexcept {
    ::freeaddrinfo(list);
    return true;
  }
};
// The address list of getaddrinfo.
using UniqueAddressInfo = UniqueHandle<AddressInfoTraits>;

struct LibraryTraits {
  static constexpr void* Invalid() noexcept { return nullptr; }
  static bool Close(void* library) noexcept { return ::dlclose(library) == 0; }
};
// A library loaded at run time (dlopen).
using UniqueLibrary = UniqueHandle<LibraryTraits>;

}  // namespace sys
