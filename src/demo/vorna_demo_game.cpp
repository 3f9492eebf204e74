// The demo game: a stand-in for the game (launch::kGameFileName) that shows the command line it was
// started with, so that the launcher has something real to start where the game itself is not
// installed. It prints what it received and appends the same to the game's name with ".log" beside
// itself ("vorna.exe" writes "vorna.log"), which is where to look when no terminal shows its output
// (a launcher started from the desktop).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include "launch/product.h"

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
  file << text.str();
  if (!file) std::cerr << "demo of " << game.string() << ": cannot write " << log.string() << "\n";
  return 0;
}
