// Other processes for the Qt tests: a child started with an environment of its own and ended with
// the test process, a private X server and a private Wayland compositor.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/leftovers.h"
#include "support/wait_until.h"

namespace test_support {

// How long a child process may take before the test gives up on it. Only a safety
// net against a hang: no test measures how long anything takes.
constexpr auto kPatience = std::chrono::seconds(60);

struct Process {
  pid_t pid = -1;
};

struct Ended {
  bool ended = false;  // false: still running after kPatience (and then killed)
  int exit_code = -1;
};

// Starts `argv` (found on the PATH) with `environment`; the standard input is /dev/null and the
// standard output and error go to the files named (appended), or to /dev/null. The child is ended
// when this test process ends, however it ends, so that nothing outlives a test run.
inline Process Spawn(std::vector<std::string> argv, const std::vector<std::string>& environment,
                     const std::string& out = "/dev/null", const std::string& err = "/dev/null",
                     int keep_fd = -1) {
  std::vector<char*> args;
  for (std::string& text : argv) args.push_back(text.data());
  args.push_back(nullptr);
  std::vector<std::string> env_texts = environment;
  std::vector<char*> envp;
  for (std::string& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  const pid_t parent = getpid();
  Process process;
  process.pid = fork();
  if (process.pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int in = open("/dev/null", O_RDONLY);
    const int stdout_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int stderr_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (in < 0 || stdout_fd < 0 || stderr_fd < 0) _exit(127);
    dup2(in, 0);
    dup2(stdout_fd, 1);
    dup2(stderr_fd, 2);
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != keep_fd) close(fd);
    }
    execvpe(args[0], args.data(), envp.data());
    _exit(127);
  }
  return process;
}

inline Ended Wait(Process process) {
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(process.pid, &status, WNOHANG);
    if (done == process.pid) return {true, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
    if (done < 0 || std::chrono::steady_clock::now() > give_up) {
      kill(process.pid, SIGKILL);
      waitpid(process.pid, &status, 0);
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

inline void Stop(Process process) {
  if (process.pid <= 0) return;
  kill(process.pid, SIGTERM);
  waitpid(process.pid, nullptr, 0);
}

// A test's own X server (Xvfb). Start it before the test leaves the machine's network namespace, if
// it does: an X server picks its display number by the sockets it can bind, and in a namespace of
// its own it would take a number that a server outside already holds. Clients inside the
// namespace reach it through its socket file. It never resets, as a desktop's server never does:
// after each reset (when its last client leaves) it refuses new clients for a moment.
class XServer {
 public:
  void Start() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd_text = std::to_string(fds[1]);
    process_ =
        Spawn({"Xvfb", "-displayfd", fd_text, "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
              {"PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")},
              "/dev/null", "/dev/null", fds[1]);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;  // written once it accepts clients
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
    // Ended by SIGTERM, it removes its socket and lock file, which a kill would leave behind.
    leftover_ = Leftovers::AddStop([server = process_] { Stop(server); });
  }
  void End() {
    Stop(process_);
    Leftovers::Remove(leftover_);
  }
  const std::string& Display() const { return display_; }

 private:
  Process process_;
  std::string display_;
  Leftovers::Id leftover_ = 0;
};
// A test's own Wayland compositor: Debian's weston with a runtime folder of its own, ended with the
// test. Headless, or with an X display on weston's x11 backend inside that X server, whose keys and
// clicks (xdotool) reach Wayland clients through weston's real seat. With Xwayland, weston listens on
// an X display of its own and starts Xwayland only when an X client first connects. Every protocol
// message of every client is dumped to a file (weston's "proto" debug stream, read by weston-debug),
// so a test sees what a client asked of the compositor.
class Compositor {
 public:
  struct Options {
    int scale = 1;
    bool xwayland = false;
    std::string x_display;  // empty: headless
  };

  // Starts weston in `folder` (made if missing); false when it did not come up (see Log()).
  bool Start(const std::filesystem::path& folder, const Options& options) {
    namespace fs = std::filesystem;
    folder_ = folder;
    fs::create_directories(folder_ / "runtime");
    fs::permissions(folder_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    // Xwayland's sockets live here on every machine; a fresh one may lack the folder.
    if (options.xwayland) mkdir("/tmp/.X11-unix", 01777);
    std::vector<std::string> argv{
        "weston",
        options.x_display.empty() ? "--backend=headless-backend.so" : "--backend=x11-backend.so",
        "--no-config",
        "--socket=" + Socket(),
        "--width=1024",
        "--height=768",
        "--scale=" + std::to_string(options.scale),
        "--idle-time=0",
        "--debug",
        "--log=" + (folder_ / "weston.log").string()};
    // The x11 backend draws with GL unless told otherwise; a test's X server has none.
    if (!options.x_display.empty()) argv.push_back("--use-pixman");
    if (options.xwayland) argv.push_back("--xwayland");
    std::vector<std::string> environment = {
        "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
        "XDG_RUNTIME_DIR=" + RuntimeDir()};
    if (!options.x_display.empty()) environment.push_back("DISPLAY=" + options.x_display);
    weston_ = Spawn(argv, environment);
    // Ended by SIGTERM, weston removes its sockets (Xwayland's in /tmp/.X11-unix among them).
    leftover_ = Leftovers::AddStop([weston = weston_] { Stop(weston); });
    const bool up = WaitUntil(
        [&] {
          return fs::exists(fs::path(RuntimeDir()) / Socket()) &&
                 (!options.xwayland || !XDisplay().empty()) && Log().find("launching") != std::string::npos;
        },
        kPatience);
    if (!up) return false;
    // The dump begins once weston-debug has subscribed, which its own first messages show.
    debug_ = Spawn({"weston-debug", "proto", "-o", (folder_ / "proto.txt").string()}, ClientEnvironment());
    return WaitUntil([&] { return !Protocol().empty(); }, kPatience);
  }

  void End() {
    Stop(debug_);
    Stop(weston_);
    debug_ = weston_ = Process{};
    Leftovers::Remove(leftover_);
  }

  std::string Socket() const { return "wayland-vorna"; }
  std::string RuntimeDir() const { return (folder_ / "runtime").string(); }
  // What a client needs to reach this compositor.
  std::map<std::string, std::string> ClientVariables() const {
    std::map<std::string, std::string> variables{{"XDG_RUNTIME_DIR", RuntimeDir()},
                                                 {"WAYLAND_DISPLAY", Socket()}};
    if (!XDisplay().empty()) variables["DISPLAY"] = XDisplay();
    return variables;
  }
  std::vector<std::string> ClientEnvironment() const {
    std::vector<std::string> environment{
        "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
    for (const auto& [name, value] : ClientVariables()) environment.push_back(name + "=" + value);
    return environment;
  }
  // The X display on which weston waits for X clients (":N"); empty without Xwayland.
  std::string XDisplay() const {
    const std::string log = Log();
    const std::string mark = "xserver listening on display ";
    const std::size_t at = log.find(mark);
    if (at == std::string::npos) return "";
    return log.substr(at + mark.size(), log.find('\n', at) - at - mark.size());
  }
  // Whether weston started Xwayland, by its log.
  bool XwaylandStarted() const { return Log().find("Spawned Xwayland server") != std::string::npos; }
  pid_t Pid() const { return weston_.pid; }
  std::string Log() const { return Read(folder_ / "weston.log"); }
  std::string Protocol() const { return Read(folder_ / "proto.txt"); }

 private:
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  std::filesystem::path folder_;
  Process weston_;
  Process debug_;
  Leftovers::Id leftover_ = 0;
};

}  // namespace test_support
