// Runs one file service for a test that needs another user than the test's own (permissions bind
// root too little to test them as root).
//   file_service_tool read PATH         prints "bytes:" and the content
//   file_service_tool store PATH BYTES  prints "stored"
//   file_service_tool takes PATH        prints "takes" or "closed": whether PATH's folder takes a new file
//   file_service_tool player-folder     prints the player's settings folder
// A launch::LaunchError prints "error:" and its message and ends with exit code 1; a
// launch::FileCreateError whose folder takes no new file prints "folder closed:" instead.
#include <cstdio>
#include <string>

#include "launch/error.h"
#include "system/files.h"
#include "system/host_services.h"

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "read" && argc == 3) {
      const std::optional<std::string> bytes = sys::ReadFileIfExists(argv[2]);
      std::printf("bytes:%s", bytes ? bytes->c_str() : "(none)");
      return 0;
    }
    if (command == "store" && argc == 4) {
      sys::ReplaceFile(argv[2], argv[3]);
      std::printf("stored");
      return 0;
    }
    if (command == "takes" && argc == 3) {
      std::printf("%s", sys::FolderTakesNewFile(argv[2]) ? "takes" : "closed");
      return 0;
    }
    if (command == "player-folder" && argc == 2) {
      std::printf("%s", sys::PlayerSettingsFolder().c_str());
      return 0;
    }
  } catch (const launch::FileCreateError& e) {
    std::printf("%s:%s", e.FolderClosed() ? "folder closed" : "error", e.what());
    return 1;
  } catch (const launch::LaunchError& e) {
    std::printf("error:%s", e.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: file_service_tool read PATH | store PATH BYTES | takes PATH | player-folder\n");
  return 2;
}
