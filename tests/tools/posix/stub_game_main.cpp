/*
 * Records how the program was started (arguments, current folder, process ids, open descriptors,
 * environment) as tagged lines, then leaves the report to stub::WriteReport, whose result becomes
 * the exit code.
 */
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/stub_game.h"
#include "tools/stub_report.h"

extern char** environ;

int main(int argc, char** argv) {
  stub::Facts facts;
  // The descriptors first, before this program opens any of its own.
  std::vector<std::string> fds;
  if (DIR* listing = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      // The dot entries must be ruled out before std::stoi, which throws on them. The listing's
      // own descriptor exists only because of this scan, so it is left out.
      if (name != "." && name != ".." && std::stoi(name) != dirfd(listing)) fds.push_back(name);
    }
    closedir(listing);
  }
  for (int i = 0; i < argc; ++i) facts.lines.emplace_back("argv", argv[i]);
  std::string cwd(4096, '\0');
  if (getcwd(cwd.data(), cwd.size())) cwd.resize(cwd.find('\0'));
  facts.lines.emplace_back("cwd", cwd);
  facts.lines.emplace_back("pid", std::to_string(getpid()));
  facts.lines.emplace_back("pgid", std::to_string(getpgrp()));
  std::vector<int> numbers;
  for (const std::string& fd : fds) numbers.push_back(std::stoi(fd));
  // Sorted as numbers, 9 comes before 10; as text it would follow.
  std::sort(numbers.begin(), numbers.end());
  for (int fd : numbers) facts.lines.emplace_back("fd", std::to_string(fd));
  for (char** entry = environ; *entry; ++entry) facts.lines.emplace_back("env", *entry);

  std::string own(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", own.data(), own.size());
  if (length <= 0) return 1;
  // readlink adds no terminating null, so only the returned length marks the path's end.
  own.resize(static_cast<std::size_t>(length));
  facts.own_path = own;
  if (const char* wait = std::getenv(stub::kWaitVariable)) facts.wait_file = std::filesystem::path(wait);
  // An empty report folder counts as unset, while an empty wait variable still sets an empty path.
  if (const char* folder = std::getenv(stub::kReportFolderVariable); folder && *folder)
    facts.report_folder = std::filesystem::path(folder);
  return stub::WriteReport(facts);
}
