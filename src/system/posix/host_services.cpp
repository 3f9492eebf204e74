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
#include <chrono>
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
    // readlink writes no terminating zero, so its count is the one sign of where the path ends.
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
  // The copy must come before unsetenv, since getenv points into the environment itself.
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

// The whole Shift question (connecting, the setup reply, the keyboard replies) ends by this long
// after it starts: it is asked once at start, and no server, slow or hostile, may hold an Autostart
// up by more.
constexpr auto kQuestionTime = std::chrono::milliseconds(250);

// The one time by which every wait of the question has ended.
class Deadline {
 public:
  explicit Deadline(std::chrono::steady_clock::duration length)
      : end_(std::chrono::steady_clock::now() + length) {}
  // What is left of it for poll: 0 once it has passed.
  int RemainingMilliseconds() const {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
  }

 private:
  std::chrono::steady_clock::time_point end_;
};

bool Wait(int fd, short events, const Deadline& deadline) {
  pollfd entry{fd, events, 0};
  for (;;) {
    const int remaining = deadline.RemainingMilliseconds();
    if (remaining == 0) return false;
    const int ready = poll(&entry, 1, remaining);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// Connects a non-blocking socket, waiting for a connection in progress until the deadline.
UniqueFd Connect(int family, const sockaddr* address, socklen_t length, const Deadline& deadline) {
  UniqueFd socket_fd(socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket_fd.get() < 0) return {};
  if (connect(socket_fd.get(), address, length) == 0) return socket_fd;
  if (errno != EINPROGRESS && errno != EAGAIN) return {};
  int error = 0;
  socklen_t error_length = sizeof error;
  if (!Wait(socket_fd.get(), POLLOUT, deadline) ||
      getsockopt(socket_fd.get(), SOL_SOCKET, SO_ERROR, &error, &error_length) != 0 || error != 0)
    return {};
  return socket_fd;
}

UniqueFd ConnectUnix(const std::string& path, bool abstract, const Deadline& deadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (path.empty() || path.size() + offset >= sizeof address.sun_path) return {};
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  // An abstract name is exactly its bytes, without the terminating zero of a path.
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  return Connect(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, deadline);
}

std::string HostName() {
  char name[256] = {};
  // The buffer is zeroed and its last byte held back, so a name that gets cut still ends with a
  // zero.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// Connects to a TCP display and tells under which address its cookie is filed: a loopback peer is
// this host, filed as FamilyLocal under the host name, as Xlib does.
UniqueFd ConnectTcp(const std::string& host, int number, x11::AuthAddress& auth_address,
                    const Deadline& deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(6000 + number).c_str(), &hints, &found) != 0) return {};
  const UniqueAddressInfo list(found);
  for (const addrinfo* entry = list.get(); entry; entry = entry->ai_next) {
    UniqueFd socket_fd = Connect(entry->ai_family, entry->ai_addr, entry->ai_addrlen, deadline);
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

// A non-empty XAUTHORITY decides the file alone; the one in the home folder is not tried after it.
// A file that cannot be read gives empty text, hence no records and no cookie, and the setup
// request then goes out without one.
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

// The question's connection to the server: every write and read waits until the one deadline at
// most.
class Conversation {
 public:
  Conversation(int fd, const Deadline& deadline) : fd_(fd), deadline_(deadline) {}

  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (written > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(written));
      } else if (written < 0 && errno == EINTR) {
        continue;
      } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!Wait(fd_, POLLOUT, deadline_)) return false;
      } else {
        return false;
      }
    }
    return true;
  }

  // Reads until `buffer` holds `size` bytes.
  bool ReadTo(std::string& buffer, std::size_t size) {
    while (buffer.size() < size) {
      char chunk[4096];
      const std::optional<std::size_t> got = Receive(chunk, std::min(sizeof chunk, size - buffer.size()));
      if (!got) return false;
      buffer.append(chunk, *got);
    }
    return true;
  }

  // Reads `count` bytes and keeps none of them.
  bool Skip(std::size_t count) {
    while (count > 0) {
      char chunk[4096];
      const std::optional<std::size_t> got = Receive(chunk, std::min(sizeof chunk, count));
      if (!got) return false;
      count -= *got;
    }
    return true;
  }

  // Reads one reply whose total length its header of `header_size` bytes tells; nothing when the
  // header claims more than `largest`, the most that the question's request can be answered with.
  template <typename LengthFn>
  std::optional<std::string> Reply(std::size_t header_size, LengthFn length_of, std::size_t largest) {
    std::string reply;
    if (!ReadTo(reply, header_size)) return std::nullopt;
    const std::optional<std::size_t> length = length_of(reply);
    if (!length || *length > largest || !ReadTo(reply, *length)) return std::nullopt;
    return reply;
  }

 private:
  // Some bytes, at most `size`, once they have come; nothing at the end of the stream, on an error
  // or at the deadline.
  std::optional<std::size_t> Receive(char* into, std::size_t size) {
    for (;;) {
      const ssize_t got = recv(fd_, into, size, 0);
      if (got > 0) return static_cast<std::size_t>(got);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && Wait(fd_, POLLIN, deadline_)) continue;
      return std::nullopt;
    }
  }

  int fd_;
  const Deadline& deadline_;
};

// The setup reply is read past, not kept: a server's list of screens and formats may be long, and
// the question needs only its fixed part.
std::optional<x11::KeycodeRange> ReadSetup(Conversation& server) {
  std::string fixed;
  // A refusal (its first byte not 1) may be shorter than the fixed part: it ends the question.
  if (!server.ReadTo(fixed, 1) || fixed[0] != 1 || !server.ReadTo(fixed, x11::kSetupFixedSize))
    return std::nullopt;
  const std::optional<std::size_t> length = x11::SetupReplyLength(fixed);
  const std::optional<x11::KeycodeRange> range = x11::SetupKeycodes(fixed);
  if (!length || !range || *length < fixed.size() || !server.Skip(*length - fixed.size()))
    return std::nullopt;
  return range;
}

}  // namespace

bool ShiftHeld() {
  const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
  if (wayland_display && *wayland_display) return false;
  const char* display_name = std::getenv("DISPLAY");
  if (!display_name) return false;
  const std::optional<x11::DisplayTarget> target = x11::ParseDisplay(display_name);
  if (!target) return false;
  const Deadline deadline(kQuestionTime);
  UniqueFd socket_fd;
  x11::AuthAddress auth_address{x11::kFamilyLocal, HostName()};
  if (target->local) {
    if (!target->abstract_path.empty()) socket_fd = ConnectUnix(target->abstract_path, true, deadline);
    if (socket_fd.get() < 0) socket_fd = ConnectUnix(target->socket_path, false, deadline);
  } else {
    socket_fd = ConnectTcp(target->host, target->number, auth_address, deadline);
  }
  if (socket_fd.get() < 0) return false;
  Conversation server(socket_fd.get(), deadline);
  // The keyboard questions for the widest range go with the setup request, so that a common server
  // answers everything in one round trip. A server with a narrower range refuses the mapping
  // request (an error of 32 bytes in its reply's place) and is asked again for its own range.
  const std::string requests =
      x11::SetupRequest(Cookie(auth_address, target->number)) + x11::KeyboardRequests(x11::kWidestKeycodes);
  if (!server.Send(requests)) return false;
  const std::optional<x11::KeycodeRange> range = ReadSetup(server);
  if (!range) return false;
  if (range->min != x11::kWidestKeycodes.min || range->max != x11::kWidestKeycodes.max) {
    std::string refusal;
    if (!server.ReadTo(refusal, 32) || refusal[0] != 0 ||
        !server.Reply(32, x11::ReplyLength, x11::kKeymapReplySize) ||
        !server.Send(x11::KeyboardRequests(*range)))
      return false;
  }
  const std::optional<std::string> mapping =
      server.Reply(32, x11::ReplyLength, x11::LargestMappingReply(*range));
  if (!mapping) return false;
  const std::optional<std::vector<std::uint8_t>> shift_keys = x11::ShiftKeycodes(*mapping, range->min);
  if (!shift_keys || shift_keys->empty()) return false;
  const std::optional<std::string> keymap = server.Reply(32, x11::ReplyLength, x11::kKeymapReplySize);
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
