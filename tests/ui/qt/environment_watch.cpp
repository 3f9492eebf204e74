// Preloaded into a launcher by a test: writes down, in order, each change of the process environment
// and each initialisation of fontconfig on a thread other than the main one (which the program runs
// beside Qt's start), so that the test sees whether the environment changed while that thread could
// read it. The log is the file named by VORNA_ENVIRONMENT_LOG, one line an event:
//   fonts begin | fonts end | setenv NAME | unsetenv NAME | putenv TEXT | clearenv
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Opened for each line: the launcher closes the descriptors it inherits as it starts.
char log_path[4096];
std::mutex log_mutex;

__attribute__((constructor)) void KeepLogPath() {
  if (const char* path = getenv("VORNA_ENVIRONMENT_LOG")) snprintf(log_path, sizeof log_path, "%s", path);
}

void Record(const char* what, const char* name) {
  const std::lock_guard<std::mutex> lock(log_mutex);
  if (!log_path[0]) return;
  const int fd = open(log_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  dprintf(fd, "%s %s\n", what, name ? name : "");
  close(fd);
}

template <class Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool OnMainThread() { return syscall(SYS_gettid) == getpid(); }

}  // namespace

extern "C" {

int FcInit() {
  // Fontconfig comes with the window module, which the launcher opens on its own (RTLD_NEXT does
  // not reach it).
  void* fontconfig = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD);
  const auto real = reinterpret_cast<int (*)()>(fontconfig ? dlsym(fontconfig, "FcInit") : nullptr);
  if (!real) return 0;
  if (OnMainThread()) return real();
  Record("fonts", "begin");
  // Long enough that Qt's start, which goes on meanwhile, reaches its platform plugin on any machine.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const int result = real();
  Record("fonts", "end");
  return result;
}

int setenv(const char* name, const char* value, int overwrite) {
  Record("setenv", name);
  return Next<int (*)(const char*, const char*, int)>("setenv")(name, value, overwrite);
}

int unsetenv(const char* name) {
  Record("unsetenv", name);
  return Next<int (*)(const char*)>("unsetenv")(name);
}

int putenv(char* text) {
  Record("putenv", text);
  return Next<int (*)(char*)>("putenv")(text);
}

int clearenv() {
  Record("clearenv", nullptr);
  return Next<int (*)()>("clearenv")();
}
}
