// What the system tests need besides the services under test: unique names, starting helper
// programs the plain way, environment variables, and the platform's view of a started program.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/stub_report.h"

namespace test {

namespace fs = std::filesystem;

inline fs::path Path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

inline std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Temporary folders: test_support::TempFolder (support/temp_folder.h).

// A name that no other test run on this machine uses.
std::string UniqueName(const std::string& prefix);

// The stub game and the service helper of the build, as absolute paths (taken before any test
// changes the current folder).
const fs::path& StubGamePath();
const fs::path& ServiceHelperPath();

// Waits until `path` exists; false when it did not appear within two minutes.
bool WaitForFile(const fs::path& path);

// The whole content of a file; empty when it cannot be read.
std::string ReadWhole(const fs::path& path);

// A program started by a test the plain way: unlike sys::StartProcess it inherits whatever a child
// may inherit (POSIX: every descriptor without close-on-exec; Windows: every inheritable handle) and
// stays in the test's process group. Windows: its command line is launch::JoinCommandLine of the
// program and the arguments.
class Child {
 public:
  // Throws std::runtime_error when the program cannot be started.
  Child(const fs::path& program, const std::vector<std::string>& arguments);
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Kills the program if it still runs and waits for it.
  ~Child();
  // Waits for the end; answers the exit code (-1 when it did not end normally).
  int Wait();
  void Kill();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Sets an environment variable of this process (an empty value too), which started programs
// inherit; nothing removes it.
void SetVariable(const std::string& name, const std::optional<std::string>& value);

// An object of this process that a child started the plain way inherits: POSIX a pipe without
// close-on-exec; Windows an inheritable pipe handle, named to the stub game by VORNA_STUB_HANDLE.
class InheritableObject {
 public:
  InheritableObject();
  InheritableObject(const InheritableObject&) = delete;
  InheritableObject& operator=(const InheritableObject&) = delete;
  ~InheritableObject();
  // Whether the stub game that wrote `report` held it.
  bool SeenBy(const stub::Report& report) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Whether the game receives the command text itself (Windows) rather than an argv split from it.
bool GameReceivesCommandText();

// Whether the stub game that wrote `report` was started as the root of a process group of its own.
bool LeadsItsOwnGroup(const stub::Report& report);

// Whether the process `pid` is gone: ended and, on POSIX, reaped (no zombie left).
bool ProcessGone(long pid);

// Waits until ProcessGone(pid); false when that did not happen within two minutes.
bool WaitUntilGone(long pid);

}  // namespace test
