// The demo game: a stand-in for the game (launch::kGameFileName) that shows the command line it was
// started with, so that the launcher has something real to start where the game itself is not
// installed. It prints what it received and appends the same to the game's name with ".log" beside
// itself ("vorna.exe" writes "vorna.log"), which is where to look when no terminal shows its output
// (a launcher started from the desktop). Where its folder takes no new file (installed by root, a
// read-only mount) the log goes where the launcher keeps the player's settings instead:
// $XDG_CONFIG_HOME (or ~/.config) / launch::kDesktopName.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "launch/product.h"
#include "launch/settings_place.h"

namespace {

std::optional<std::string_view> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string_view>(value) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path game{std::string(launch::kGameFileName)};
  std::ostringstream text;
  text << "Demo of " << game.string() << " started with " << argc - 1 << " argument(s):\n";
  for (int i = 0; i < argc; ++i) text << "  argv[" << i << "] = \"" << argv[i] << "\"\n";
  std::error_code error;
  text << "  current folder: " << std::filesystem::current_path(error).string() << "\n";
  std::cout << text.str() << std::flush;

  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path log =
      (error ? std::filesystem::path(argv[0]) : self).parent_path() / game.stem().concat(".log");
  std::ofstream file(log, std::ios::app);
  std::filesystem::path written = log;
  if (!file && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    const std::string config = launch::ConfigHome(Variable("XDG_CONFIG_HOME"), Variable("HOME"));
    if (!config.empty()) {
      const std::filesystem::path folder = std::filesystem::path(config) / std::string(launch::kDesktopName);
      std::filesystem::create_directories(folder, error);
      written = folder / log.filename();
      file.clear();
      file.open(written, std::ios::app);
    }
  }
  file << text.str();
  if (!file) std::cerr << "demo of " << game.string() << ": cannot write " << written.string() << "\n";
  return 0;
}
