// The demo game: a stand-in for "vorna.exe" that shows the command line it was started with, so
// that the launcher has something real to start where the game itself is not installed. It prints
// what it received and appends the same to "vorna.log" beside itself, which is where to look when
// no terminal shows its output (a launcher started from the desktop).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <system_error>

int main(int argc, char** argv) {
  std::ostringstream text;
  text << "Vorna demo game started with " << argc - 1 << " argument(s):\n";
  for (int i = 0; i < argc; ++i) text << "  argv[" << i << "] = \"" << argv[i] << "\"\n";
  std::error_code error;
  text << "  current folder: " << std::filesystem::current_path(error).string() << "\n";
  std::cout << text.str() << std::flush;

  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path log =
      (error ? std::filesystem::path(argv[0]) : self).parent_path() / "vorna.log";
  std::ofstream file(log, std::ios::app);
  file << text.str();
  if (!file) std::cerr << "vorna demo game: cannot write " << log.string() << "\n";
  return 0;
}
