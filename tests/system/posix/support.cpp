/*
 * Implements the process helpers for POSIX. `Child` starts a program with the current `environ`,
 * so variables set beforehand reach it. `Wait` reaps the child once and keeps the status for later
 * calls; after that `Kill` does nothing, since the process number may already belong to another
 * process.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "system/support.h"

extern char** environ;

namespace test {

struct Child::State {
  pid_t pid = -1;
  bool waited = false;
  int status = 0;
};

Child::Child(const fs::path& program, const std::vector<std::string>& arguments) : state_(new State) {
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // The pointers refer into `words`, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  if (const int error = posix_spawn(&state_->pid, words[0].c_str(), nullptr, nullptr, argv.data(), environ))
    throw std::runtime_error("cannot start " + words[0] + ": " + std::to_string(error));
}

Child::~Child() {
  if (!state_->waited) {
    Kill();
    Wait();
  }
}

int Child::Wait() {
  // A signal can interrupt the wait, so `EINTR` alone is retried.
  if (!state_->waited) {
    while (waitpid(state_->pid, &state_->status, 0) < 0 && errno == EINTR) {
    }
    state_->waited = true;
  }
  return WIFEXITED(state_->status) ? WEXITSTATUS(state_->status) : -1;
}

void Child::Kill() {
  if (!state_->waited) kill(state_->pid, SIGKILL);
}

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
}

struct InheritableObject::State {
  int fds[2] = {-1, -1};
};

InheritableObject::InheritableObject() : state_(new State) {
  // `pipe` sets no close-on-exec flag, so a spawned child inherits both ends.
  if (pipe(state_->fds) != 0) throw std::runtime_error("no pipe");
}

InheritableObject::~InheritableObject() {
  close(state_->fds[0]);
  close(state_->fds[1]);
}

bool InheritableObject::SeenBy(const stub::Report& report) const {
  return std::find(report.fds.begin(), report.fds.end(), state_->fds[1]) != report.fds.end();
}

bool GameReceivesCommandText() { return false; }

bool LeadsItsOwnGroup(const stub::Report& report) { return report.pgid && *report.pgid == report.pid; }

// Signal 0 delivers nothing and only checks for existence; an ended but unreaped process still
// counts as present.
bool ProcessGone(long pid) { return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace test
