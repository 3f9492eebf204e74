// A stand-in for a launcher process in the system tests: it uses the system services as the launcher
// does and answers through its exit code and small files. It reads its arguments from its own raw
// command line (sys::CommandLine), as the launcher reads its pass-through arguments.
//
//   instance NAME                       exit 10 when IsFirstInstance(NAME, keep) answers true, 11 when
//                                       false; the lock is released when the process ends
//   hold NAME READY RELEASE [GAME COMMAND]
//                                       takes the lock as above, then, given GAME and COMMAND, starts
//                                       the game with sys::StartProcess; writes "first" or "second",
//                                       then " started" or " failed" when it started a game, to the
//                                       file READY; then waits until the file RELEASE exists (at most
//                                       two minutes) and ends with exit 0
//   self OUT [ANY...]                   writes its sys::CommandLine and sys::ExecutablePath, one per
//                                       line, to OUT; exit 0
//   exit MARKER                         arranges for MARKER to be written when the process ends
//                                       normally, then ends normally with exit 3
//   exit-now MARKER                     the same, but ends through SystemHost::ExitNow
// Any other use: exit 2.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "launch/arguments.h"
#include "launch/locations.h"
#include "support/wait_until.h"
#include "system/host_services.h"
#include "system/instance.h"
#include "system/process.h"
#include "ui/system_host.h"

namespace {

namespace fs = std::filesystem;

fs::path Path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

void WriteWhole(const std::string& path, const std::string& text) {
  const fs::path target = Path(path);
  fs::path part = target;
  part += ".part";
  std::ofstream(part, std::ios::binary) << text;
  fs::rename(part, target);
}

void WaitFor(const std::string& path) {
  test_support::WaitUntil(
      [&] {
        std::error_code error;
        return fs::exists(Path(path), error);
      },
      std::chrono::minutes(2));
}

std::string exit_marker;

}  // namespace

int main() {
  const std::vector<std::string> args = launch::SplitArguments(launch::GetCmdLineTail(sys::CommandLine()));
  if (args.size() == 2 && args[0] == "instance") return sys::IsFirstInstance(args[1], true) ? 10 : 11;
  if ((args.size() == 4 || args.size() == 6) && args[0] == "hold") {
    std::string state = sys::IsFirstInstance(args[1], true) ? "first" : "second";
    if (args.size() == 6) {
      std::string error_text;
      state += sys::StartProcess(args[4], args[5], error_text) ? " started" : " failed";
    }
    WriteWhole(args[2], state);
    WaitFor(args[3]);
    return 0;
  }
  if (args.size() >= 2 && args[0] == "self") {
    WriteWhole(args[1], sys::CommandLine() + "\n" + sys::ExecutablePath() + "\n");
    return 0;
  }
  if (args.size() == 2 && (args[0] == "exit" || args[0] == "exit-now")) {
    exit_marker = args[1];
    std::atexit([] { std::ofstream(Path(exit_marker)) << "ran"; });
    if (args[0] == "exit-now") ui::SystemHost().ExitNow();
    return 3;
  }
  return 2;
}
