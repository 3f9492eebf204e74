/*
 * Uses the binding of an abstract socket name as the lock: the kernel lets one socket hold a name
 * and frees it when that socket is closed, so no file is left behind to block a later start.
 */
#include "system/instance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

namespace sys {

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  // Clearing the source keeps its destructor from closing the descriptor, which would release the
  // lock that was just stored.
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The held locks live until the process ends.
std::vector<Descriptor>& HeldLocks() {
  static std::vector<Descriptor> locks;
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
  // The length counts the name's exact bytes, since in the abstract namespace trailing zeros would
  // become part of the name.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + full_name.size());

  Descriptor socket_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket_fd.get() < 0) return true;
  if (bind(socket_fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0)
    return errno != EADDRINUSE;
  if (keep_lock) HeldLocks().push_back(std::move(socket_fd));
  return true;
}

}  // namespace sys
