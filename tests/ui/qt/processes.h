// Other processes for the Qt tests: a child started with an environment of its own and ended with
// the test process, and a private X server.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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
  }
  void End() { Stop(process_); }
  const std::string& Display() const { return display_; }

 private:
  Process process_;
  std::string display_;
};
}  // namespace test_support
