#include "system/host_services.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "launch/arguments.h"
#include "launch/product.h"
#include "launch/settings_place.h"
#include "system/posix/handles.h"
#include "system/posix/x11_keyboard.h"

namespace sys {

namespace {

// The whole content of the file at `path`; empty when it cannot be read. A plain descriptor, not a
// file stream: the Autostart path opens no stream, since a stream sets up the C++ runtime's
// locales (a tenth of that path's instructions) and links them in (two thirds of the program).
std::string ReadFile(const std::string& path) {
  std::string bytes;
  const UniqueFd file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace

std::string CommandLine() {
  const std::string raw = ReadFile("/proc/self/cmdline");
  // Each argument ends with a zero byte.
  std::vector<std::string> argv;
  for (std::size_t pos = 0; pos < raw.size();) {
    std::size_t end = raw.find('\0', pos);
    if (end == std::string::npos) end = raw.size();
    argv.push_back(raw.substr(pos, end - pos));
    pos = end + 1;
  }
  return launch::JoinCommandLine(argv);
}

std::string ExecutablePath() {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // A link that fills the buffer may have been cut: try again with more room.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool SetCurrentFolder(const std::string& folder) {
  if (folder.empty()) return false;
  return chdir(folder.c_str()) == 0;
}

std::optional<std::string> TakeEnvironmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  std::string taken = value;
  unsetenv(name.c_str());
  return taken;
}

void Beep() {
  if (isatty(STDOUT_FILENO)) {
    // Nothing to do when the bell cannot be written.
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, "\a", 1);
  }
}

namespace {

// A step that waits longer than this for the server gives up: the question is asked once at start,
// and a server that does not answer must not hold the launcher up.
constexpr int kWaitMilliseconds = 250;

bool Wait(int fd, short events) {
  pollfd entry{fd, events, 0};
  for (;;) {
    const int ready = poll(&entry, 1, kWaitMilliseconds);
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Connects a non-blocking socket, waiting at most one step for a connection in progress.
UniqueFd Connect(int family, const sockaddr* address, socklen_t length) {
  UniqueFd socket_fd(socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket_fd.get() < 0) return {};
  if (connect(socket_fd.get(), address, length) == 0) return socket_fd;
  if (errno != EINPROGRESS && errno != EAGAIN) return {};
  int error = 0;
  socklen_t error_length = sizeof error;
  if (!Wait(socket_fd.get(), POLLOUT) ||
      getsockopt(socket_fd.get(), SOL_SOCKET, SO_ERROR, &error, &error_length) != 0 || error != 0)
    return {};
  return socket_fd;
}

UniqueFd ConnectUnix(const std::string& path, bool abstract) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (path.empty() || path.size() + offset >= sizeof address.sun_path) return {};
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  // An abstract name is exactly its bytes, without the terminating zero of a path.
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  return Connect(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length);
}

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// Connects to a TCP display and tells under which address its cookie is filed: a loopback peer is
// this host, filed as FamilyLocal under the host name, as Xlib does.
UniqueFd ConnectTcp(const std::string& host, int number, x11::AuthAddress& auth_address) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0) return {};
  const UniqueAddressInfo list(found);
  for (const addrinfo* entry = list.get(); entry; entry = entry->ai_next) {
    UniqueFd socket_fd = Connect(entry->ai_family, entry->ai_addr, entry->ai_addrlen);
    if (socket_fd.get() < 0) continue;
    if (entry->ai_family == AF_INET) {
      const auto* peer = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
      const auto* bytes = reinterpret_cast<const char*>(&peer->sin_addr);
      auth_address = {x11::kFamilyInternet, std::string(bytes, 4)};
      if (static_cast<unsigned char>(bytes[0]) == 127) auth_address = {x11::kFamilyLocal, HostName()};
    } else if (entry->ai_family == AF_INET6) {
      const auto* peer = reinterpret_cast<const sockaddr_in6*>(entry->ai_addr);
      auth_address = {x11::kFamilyInternet6,
                      std::string(reinterpret_cast<const char*>(&peer->sin6_addr), 16)};
      if (IN6_IS_ADDR_LOOPBACK(&peer->sin6_addr)) auth_address = {x11::kFamilyLocal, HostName()};
    }
    return socket_fd;
  }
  return {};
}

std::optional<std::string> Cookie(const x11::AuthAddress& address, int number) {
  std::string path;
  if (const char* named = std::getenv("XAUTHORITY"); named && *named) {
    path = named;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    path = std::string(home) + "/.Xauthority";
  } else {
    return std::nullopt;
  }
  return x11::ChooseCookie(x11::ParseXauthority(ReadFile(path)), address, number);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!Wait(fd, POLLOUT)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// Reads until `buffer` holds `size` bytes.
bool ReadTo(int fd, std::string& buffer, std::size_t size) {
  while (buffer.size() < size) {
    char chunk[4096];
    const ssize_t got = recv(fd, chunk, std::min(sizeof chunk, size - buffer.size()), 0);
    if (got > 0) {
      buffer.append(chunk, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!Wait(fd, POLLIN)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// Reads one reply whose total length its header tells.
template <typename LengthFn>
std::optional<std::string> ReadReply(int fd, std::size_t header_size, LengthFn length_of) {
  std::string reply;
  if (!ReadTo(fd, reply, header_size)) return std::nullopt;
  const std::optional<std::size_t> length = length_of(reply);
  if (!length || !ReadTo(fd, reply, *length)) return std::nullopt;
  return reply;
}

}  // namespace

bool ShiftHeld() {
  const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
  if (wayland_display && *wayland_display) return false;
  const char* display_name = std::getenv("DISPLAY");
  if (!display_name) return false;
  const std::optional<x11::DisplayTarget> target = x11::ParseDisplay(display_name);
  if (!target) return false;
  UniqueFd server;
  x11::AuthAddress auth_address{x11::kFamilyLocal, HostName()};
  if (target->local) {
    if (!target->abstract_path.empty()) server = ConnectUnix(target->abstract_path, true);
    if (server.get() < 0) server = ConnectUnix(target->socket_path, false);
  } else {
    server = ConnectTcp(target->host, target->number, auth_address);
  }
  if (server.get() < 0) return false;
  // The keyboard questions for the widest range go with the setup request, so that a common server
  // answers everything in one round trip. A server with a narrower range refuses the mapping
  // request (an error of 32 bytes in its reply's place) and is asked again for its own range.
  const std::string requests =
      x11::SetupRequest(Cookie(auth_address, target->number)) + x11::KeyboardRequests(x11::kWidestKeycodes);
  if (!WriteAll(server.get(), requests)) return false;
  const std::optional<std::string> setup = ReadReply(server.get(), 8, x11::SetupReplyLength);
  if (!setup) return false;
  const std::optional<x11::KeycodeRange> range = x11::SetupKeycodes(*setup);
  if (!range) return false;
  if (range->min != x11::kWidestKeycodes.min || range->max != x11::kWidestKeycodes.max) {
    std::string refusal;
    if (!ReadTo(server.get(), refusal, 32) || refusal[0] != 0 ||
        !ReadReply(server.get(), 32, x11::ReplyLength) ||
        !WriteAll(server.get(), x11::KeyboardRequests(*range)))
      return false;
  }
  const std::optional<std::string> mapping = ReadReply(server.get(), 32, x11::ReplyLength);
  if (!mapping) return false;
  const std::optional<std::vector<std::uint8_t>> shift_keys = x11::ShiftKeycodes(*mapping, range->min);
  if (!shift_keys || shift_keys->empty()) return false;
  const std::optional<std::string> keymap = ReadReply(server.get(), 32, x11::ReplyLength);
  return keymap && x11::AnyKeyDown(*keymap, *shift_keys);
}

namespace {

// The home folder of the password database's entry for the real user: where HOME points unless a
// session unset it, as GLib takes it then. Empty when the database has no entry.
std::string PasswordDatabaseHome() {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
  for (;;) {
    passwd entry{};
    passwd* found = nullptr;
    const int error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    return error == 0 && found != nullptr && found->pw_dir != nullptr ? found->pw_dir : std::string();
  }
}

}  // namespace

std::string PlayerSettingsFolder() {
  const auto variable = [](const char* name) -> std::optional<std::string_view> {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string_view>(value) : std::nullopt;
  };
  const std::optional<std::string_view> xdg_config_home = variable("XDG_CONFIG_HOME");
  const std::optional<std::string_view> home = variable("HOME");
  std::string base = launch::ConfigHome(xdg_config_home, home);
  // The database is asked only when its answer is needed: its lookup may go to a network service.
  if (base.empty() && !home) base = launch::ConfigHome(xdg_config_home, PasswordDatabaseHome());
  if (base.empty()) return {};
  return base + std::string(launch::kDesktopName) + "/";
}

}  // namespace sys
