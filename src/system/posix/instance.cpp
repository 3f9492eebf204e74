#include "system/instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include "system/posix/handles.h"

namespace sys {

namespace {

// The held locks live until the process ends.
std::vector<UniqueFd>& HeldLocks() {
  static std::vector<UniqueFd> locks;
  return locks;
}

}  // namespace

bool IsFirstInstance(const std::string& name, bool keep_lock) {
  const std::string full_name = "Global\\" + name;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The abstract namespace: a leading zero byte, then the name, with no terminator.
  if (full_name.size() + 1 > sizeof address.sun_path) return true;
  std::memcpy(address.sun_path + 1, full_name.data(), full_name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + full_name.size());

  UniqueFd socket_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket_fd.get() < 0) return true;
  if (bind(socket_fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0)
    return errno != EADDRINUSE;
  if (keep_lock) HeldLocks().push_back(std::move(socket_fd));
  return true;
}

}  // namespace sys
