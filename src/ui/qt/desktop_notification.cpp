#include "ui/qt/desktop_notification.h"

#include <dbus/dbus.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "launch/product.h"
#include "system/posix/handles.h"

namespace ui {
namespace {

// The whole notification (loading libdbus, connecting, authenticating, Hello, Notify) ends by this
// long after it starts.
constexpr auto kDeadline = std::chrono::milliseconds(2000);
constexpr int kDeadlineMs = static_cast<int>(kDeadline.count());

// The libdbus functions used here, each looked up by its name with its declared type.
#define VORNA_DBUS_FUNCTIONS(X)         \
  X(dbus_error_init)                    \
  X(dbus_error_free)                    \
  X(dbus_connection_open_private)       \
  X(dbus_connection_close)              \
  X(dbus_connection_unref)              \
  X(dbus_bus_register)                  \
  X(dbus_message_new_method_call)       \
  X(dbus_message_unref)                 \
  X(dbus_message_iter_init_append)      \
  X(dbus_message_iter_append_basic)     \
  X(dbus_message_iter_open_container)   \
  X(dbus_message_iter_close_container)  \
  X(dbus_message_iter_init)             \
  X(dbus_message_iter_get_arg_type)     \
  X(dbus_message_iter_get_element_type) \
  X(dbus_message_iter_recurse)          \
  X(dbus_message_iter_get_basic)        \
  X(dbus_message_iter_next)             \
  X(dbus_connection_send_with_reply_and_block)

struct Dbus {
#define VORNA_DBUS_DECLARE(name) decltype(&::name) name = nullptr;
  VORNA_DBUS_FUNCTIONS(VORNA_DBUS_DECLARE)
#undef VORNA_DBUS_DECLARE
};

// Looks every function up; false when one is missing.
bool Bind(void* library, Dbus& dbus) {
  bool complete = true;
#define VORNA_DBUS_BIND(name)                                             \
  dbus.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  complete = complete && dbus.name;
  VORNA_DBUS_FUNCTIONS(VORNA_DBUS_BIND)
#undef VORNA_DBUS_BIND
  return complete;
}

// The session bus's address without starting one: libdbus's own lookup would start a bus through
// dbus-launch where the session has none, and so would an address of its "autolaunch:" kind.
std::string SessionBusAddress() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return std::string_view(address).find("autolaunch:") == std::string_view::npos ? address : "";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return {};
  const std::string socket = std::string(runtime) + "/bus";
  struct stat status {};
  if (stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) return {};
  return "unix:path=" + socket;
}

// `text` as UTF-8, each byte of an invalid sequence replaced by U+FFFD: libdbus ends a program that
// hands it anything else, and a path or a loader message may hold any bytes.
std::string ValidUtf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      length = 1;
      code = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    }
    bool ok = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; ok && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      ok = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not UTF-8 either.
    ok = ok && !(length == 3 && code < 0x800) && !(length == 4 && code < 0x10000) &&
         !(code >= 0xD800 && code <= 0xDFFF) && code <= 0x10FFFF;
    if (code == 0 && ok) ok = false;  // a NUL would end the string on the bus
    if (ok) {
      valid.append(text.substr(i, length));
      i += length;
    } else {
      valid.append("\xEF\xBF\xBD");
      ++i;
    }
  }
  return valid;
}

// `text` as the body of a server that reads markup must carry it to show it as it is: the
// notification's markup is XML, in which these three open a tag or an entity.
std::string EscapedMarkup(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Whether the service reads markup in the body (its capability "body-markup"); false when it does
// not say.
bool ReadsMarkup(const Dbus& dbus, DBusConnection* connection) {
  auto unref = [&dbus](DBusMessage* message) { dbus.dbus_message_unref(message); };
  const std::unique_ptr<DBusMessage, decltype(unref)> call(
      dbus.dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                        "org.freedesktop.Notifications", "GetCapabilities"),
      unref);
  if (!call) return false;
  DBusError error;
  dbus.dbus_error_init(&error);
  const std::unique_ptr<DBusMessage, decltype(unref)> answer(
      dbus.dbus_connection_send_with_reply_and_block(connection, call.get(), kDeadlineMs, &error), unref);
  dbus.dbus_error_free(&error);
  DBusMessageIter reply, capabilities;
  if (!answer || !dbus.dbus_message_iter_init(answer.get(), &reply) ||
      dbus.dbus_message_iter_get_arg_type(&reply) != DBUS_TYPE_ARRAY ||
      dbus.dbus_message_iter_get_element_type(&reply) != DBUS_TYPE_STRING)
    return false;
  dbus.dbus_message_iter_recurse(&reply, &capabilities);
  for (; dbus.dbus_message_iter_get_arg_type(&capabilities) == DBUS_TYPE_STRING;
       dbus.dbus_message_iter_next(&capabilities)) {
    const char* capability = nullptr;
    dbus.dbus_message_iter_get_basic(&capabilities, &capability);
    if (capability && std::strcmp(capability, "body-markup") == 0) return true;
  }
  return false;
}

// The conversation with the bus, blocking: libdbus's calls wait without a limit of their own.
void Notify(const std::string& address, std::string_view summary, std::string_view body) {
  const sys::UniqueLibrary library(dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL));
  Dbus dbus;
  if (!library || !Bind(library.get(), dbus)) return;

  DBusError error;
  dbus.dbus_error_init(&error);
  auto close = [&dbus](DBusConnection* connection) {
    dbus.dbus_connection_close(connection);
    dbus.dbus_connection_unref(connection);
  };
  const std::unique_ptr<DBusConnection, decltype(close)> connection(
      dbus.dbus_connection_open_private(address.c_str(), &error), close);
  if (!connection) {
    dbus.dbus_error_free(&error);
    return;
  }
  if (!dbus.dbus_bus_register(connection.get(), &error)) {
    dbus.dbus_error_free(&error);
    return;
  }
  auto unref = [&dbus](DBusMessage* message) { dbus.dbus_message_unref(message); };
  const std::unique_ptr<DBusMessage, decltype(unref)> call(
      dbus.dbus_message_new_method_call("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                        "org.freedesktop.Notifications", "Notify"),
      unref);
  if (!call) return;

  // Notify(app_name s, replaces_id u, app_icon s, summary s, body s, actions as, hints a{sv},
  // expire_timeout i): a new notification, no actions, the desktop entry as its one hint, shown
  // as long as the service shows one by default.
  const std::string app_name = ValidUtf8(launch::kWindowTitle);
  const std::string icon = ValidUtf8(launch::kDesktopName);
  const std::string summary_text = ValidUtf8(summary);
  const std::string body_text =
      ReadsMarkup(dbus, connection.get()) ? EscapedMarkup(ValidUtf8(body)) : ValidUtf8(body);
  const char* app_name_c = app_name.c_str();
  const char* icon_c = icon.c_str();
  const char* summary_c = summary_text.c_str();
  const char* body_c = body_text.c_str();
  const char* entry_key = "desktop-entry";
  const dbus_uint32_t replaces = 0;
  const dbus_int32_t expire = -1;
  DBusMessageIter args, actions, hints, hint, value;
  dbus.dbus_message_iter_init_append(call.get(), &args);
  const bool built =
      dbus.dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &app_name_c) &&
      dbus.dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
      dbus.dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon_c) &&
      dbus.dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary_c) &&
      dbus.dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &body_c) &&
      dbus.dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &actions) &&
      dbus.dbus_message_iter_close_container(&args, &actions) &&
      dbus.dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints) &&
      dbus.dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &hint) &&
      dbus.dbus_message_iter_append_basic(&hint, DBUS_TYPE_STRING, &entry_key) &&
      dbus.dbus_message_iter_open_container(&hint, DBUS_TYPE_VARIANT, DBUS_TYPE_STRING_AS_STRING, &value) &&
      dbus.dbus_message_iter_append_basic(&value, DBUS_TYPE_STRING, &icon_c) &&
      dbus.dbus_message_iter_close_container(&hint, &value) &&
      dbus.dbus_message_iter_close_container(&hints, &hint) &&
      dbus.dbus_message_iter_close_container(&args, &hints) &&
      dbus.dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expire);
  if (!built) return;
  DBusMessage* answer =
      dbus.dbus_connection_send_with_reply_and_block(connection.get(), call.get(), kDeadlineMs, &error);
  if (answer) dbus.dbus_message_unref(answer);
  dbus.dbus_error_free(&error);
}

// Runs `work` in a child process and waits for it until the deadline, then ends it: a bus that
// accepts and never answers holds only the child. The child keeps no descriptor of this process's
// but its end of the pipe, so it never holds the launcher's single-instance lock, and it dies with
// this process. Without a child (the system refuses one) nothing is done.
template <class Work>
void RunWithDeadline(Work&& work) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  const sys::UniqueFd read_end(ends[0]);
  sys::UniqueFd write_end(ends[1]);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0);
    // The write end as descriptor 3, every other one above the standard three closed, and any of
    // those three that this process opened itself (close-on-exec: no inherited standard stream is),
    // where it started without them.
    for (int fd = 0; fd < 3; ++fd) {
      const int flags = fcntl(fd, F_GETFD);
      if (flags >= 0 && (flags & FD_CLOEXEC) != 0 && fd != write_end.get()) close(fd);
    }
    if (dup2(write_end.get(), 3) != 3) _exit(0);
    if (close_range(4, ~0U, 0) != 0) {
      for (long fd = 4, open_max = sysconf(_SC_OPEN_MAX); fd < open_max; ++fd) close(static_cast<int>(fd));
    }
    work();
    _exit(0);
  }
  write_end.reset();
  if (child < 0) return;
  // The pipe reports its end when the child has ended, however it ended.
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  pollfd entry{read_end.get(), POLLIN, 0};
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) >= 0 || errno != EINTR) break;
  }
  kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

void NotifyDesktop(std::string_view summary, std::string_view body) {
  const std::string address = SessionBusAddress();
  if (address.empty()) return;
  RunWithDeadline([&] { Notify(address, summary, body); });
}

}  // namespace ui
