#include "system/process.h"

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

#include "launch/arguments.h"
#include "system/files.h"
#include "system/posix/handles.h"

extern char** environ;

namespace sys {

namespace {

class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// Close-on-exec protects only the descriptors that this program opened itself; libraries and
// toolkits open others without it, so everything above the standard three is closed in the child.
int CloseAllButStandardDescriptors(posix_spawn_file_actions_t* actions) {
#ifdef VORNA_HAVE_SPAWN_CLOSEFROM
  return posix_spawn_file_actions_addclosefrom_np(actions, STDERR_FILENO + 1);
#else
  // Without closefrom: every descriptor open now, as the system lists them.
  std::vector<int> open;
  {
    const UniqueDir listing(opendir("/proc/self/fd"));
    if (!listing) return errno;
    while (const dirent* entry = readdir(listing.get())) {
      char* end = nullptr;
      const long fd = std::strtol(entry->d_name, &end, 10);
      if (*end == '\0' && end != entry->d_name && fd > STDERR_FILENO && fd != dirfd(listing.get()))
        open.push_back(static_cast<int>(fd));
    }
  }
  for (int fd : open)
    if (const int error = posix_spawn_file_actions_addclose(actions, fd)) return error;
  return 0;
#endif
}

// Waits for the program on a thread of its own, so that it is reaped the moment it ends. Unlike a
// SIGCHLD handler or an ignored SIGCHLD, this changes nothing for the process's other children
// (and nothing the program inherits); unlike a double fork, it needs no fork of a threaded process.
void ReapWhenEnded(pid_t pid) {
  try {
    std::thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the ended program stays a zombie until this process ends.
  }
}

}  // namespace

bool StartProcess(const std::string& path, const std::string& command, std::string& error_text) {
  std::vector<std::string> arguments = launch::ProgramArguments(path, command);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  FileActions actions;
  SpawnAttributes attributes;
  // Ignored signals and the blocked mask survive exec; the program starts as from a shell instead.
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  int error = CloseAllButStandardDescriptors(actions.get());
  if (!error) error = posix_spawnattr_setpgroup(attributes.get(), 0);
  if (!error) error = posix_spawnattr_setsigdefault(attributes.get(), &all);
  if (!error) error = posix_spawnattr_setsigmask(attributes.get(), &none);
  if (!error)
    error = posix_spawnattr_setflags(attributes.get(),
                                     POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  if (!error) error = posix_spawn(&pid, path.c_str(), actions.get(), attributes.get(), argv.data(), environ);
  if (error) {
    error_text = SystemErrorText(error);
    return false;
  }
  ReapWhenEnded(pid);
  return true;
}

}  // namespace sys
