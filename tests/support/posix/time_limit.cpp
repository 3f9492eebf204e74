// Every test program's time limit and its end by a signal: past VORNA_TEST_TIME_LIMIT seconds (set by
// the build a little below the ctest entry's TIMEOUT, whose kill nothing could answer), or on
// SIGTERM, SIGINT or SIGHUP, the program says so, takes away its leftovers (support/leftovers.h: its
// folders, its X server and compositor with their sockets) and ends with exit code 1. Linked into
// every test program on POSIX.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#include "support/leftovers.h"

namespace {

int signal_pipe[2] = {-1, -1};

// Kills every process this one started that still runs (a launcher under test writing into its
// folder), once the servers have been asked to end.
void KillChildren() {
  const pid_t self = getpid();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream file(entry.path() / "stat");
    std::string stat;
    std::getline(file, stat);
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) continue;
    std::istringstream fields(stat.substr(name_end + 1));
    char state = 0;
    pid_t parent = 0;
    if (!(fields >> state >> parent) || parent != self) continue;
    const pid_t child = static_cast<pid_t>(std::atol(entry.path().filename().c_str()));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
}

void OnSignal(int number) {
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t written = write(signal_pipe[1], &byte, 1);
}

void Watch(int limit_seconds) {
  pollfd watched{signal_pipe[0], POLLIN, 0};
  const int ready = poll(&watched, 1, limit_seconds > 0 ? limit_seconds * 1000 : -1);
  if (ready < 0) return;
  if (ready == 0) {
    std::fprintf(stderr, "\nThe test program ran past its time limit of %d s (VORNA_TEST_TIME_LIMIT)\n",
                 limit_seconds);
  } else {
    unsigned char number = 0;
    [[maybe_unused]] const ssize_t got = read(signal_pipe[0], &number, 1);
    std::fprintf(stderr, "\nThe test program was ended by signal %d\n", number);
  }
  std::fflush(nullptr);
  test_support::Leftovers::TakeAway([] { KillChildren(); });
  _exit(1);
}

// Started before main, in every test program and in the children that test programs start as copies
// of themselves.
const bool kWatching = [] {
  if (pipe2(signal_pipe, O_CLOEXEC) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaction(number, &action, nullptr);
  const char* limit = std::getenv("VORNA_TEST_TIME_LIMIT");
  std::thread(Watch, limit ? std::atoi(limit) : 0).detach();
  return true;
}();

}  // namespace
