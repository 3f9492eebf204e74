// The stub game's report: what the game received, as the stub game (stub_game.cpp) writes it and
// as tests read it. Header-only, so that any test program can read a report.
//
// The report is the file "stub_game.txt" beside the stub's executable, written whole (under a
// temporary name, then renamed) just before the stub ends. ASCII lines ending in LF, each a key, one
// blank and a value; values are escaped so that any byte sequence is unambiguous: the bytes 0x20 to
// 0x7E stand for themselves except the backslash, written "\\"; every other byte is "\xHH" with two
// lower-case hex digits. The lines, in this order:
//   report 1                  the format's version
//   commandline TEXT          Windows only: GetCommandLineW as UTF-8
//   argv TEXT                 one line per argument, argv[0] first (Windows: the C runtime's split of
//                             the command line, UTF-8; POSIX: the argv it was given)
//   cwd TEXT                  its current folder at start, UTF-8
//   pid N                     its process id
//   pgid N                    POSIX only: its process group id (pgid == pid: it leads its group)
//   fd N                      POSIX only: one line per descriptor open at start, ascending
//   newgroup yes|no           Windows only: whether it started as the root of a new process group
//                             (such a start turns Ctrl+C off in it, which its process parameters
//                             record)
//   handle N open|closed      Windows only, when the environment variable VORNA_STUB_HANDLE holds a
//                             handle value N: whether that value is an open handle in the stub
//   env NAME=VALUE            one line per variable of its environment, in the order it got them
//                             (Windows: GetEnvironmentStringsW as UTF-8; POSIX: environ)
//   end                       the report is complete
// Every start of the stub first appends the line "start" to the file "stub_game.starts" beside it,
// so that a test can count how often the game was started; StartsBeside reads the count.
// When the environment variable VORNA_STUB_REPORT_FOLDER names a folder, these files go there
// instead (a game in a folder that takes no new file still reports).
// When the environment variable VORNA_STUB_WAIT names a file, the stub first writes the empty file
// "stub_game.started" beside itself, then waits until the named file exists (at most two minutes)
// and only then writes its report and ends; so a test can tell that it runs on after its starter.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace stub {

inline constexpr std::string_view kReportName = "stub_game.txt";
inline constexpr std::string_view kStartedName = "stub_game.started";
inline constexpr std::string_view kStartsName = "stub_game.starts";
inline constexpr const char* kWaitVariable = "VORNA_STUB_WAIT";
inline constexpr const char* kHandleVariable = "VORNA_STUB_HANDLE";
inline constexpr const char* kReportFolderVariable = "VORNA_STUB_REPORT_FOLDER";

inline std::string Escape(std::string_view raw) {
  std::string out;
  for (char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (byte >= 0x20 && byte <= 0x7E) {
      out += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    }
  }
  return out;
}

// Answers nullopt for a text that Escape cannot have written.
inline std::optional<std::string> Unescape(std::string_view escaped) {
  std::string out;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != '\\') {
      out += escaped[i];
    } else if (i + 1 < escaped.size() && escaped[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (i + 3 < escaped.size() && escaped[i + 1] == 'x') {
      out += static_cast<char>(std::stoi(std::string(escaped.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

struct Report {
  bool complete = false;  // the "end" line was there
  std::optional<std::string> command_line;
  std::vector<std::string> argv;
  std::string cwd;
  long pid = 0;
  std::optional<long> pgid;
  std::vector<int> fds;
  std::optional<bool> new_group;
  std::optional<long> handle;
  bool handle_open = false;
  std::vector<std::string> environment;  // "NAME=VALUE"

  // The value of the variable `name` in the game's environment; nothing when it had none.
  std::optional<std::string> Variable(std::string_view name) const {
    for (const std::string& entry : environment) {
      if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
        return entry.substr(name.size() + 1);
    }
    return std::nullopt;
  }
};

// Reads a report file; a missing or malformed file gives an incomplete report.
inline Report ReadReport(const std::string& file_bytes) {
  Report report;
  std::istringstream lines(file_bytes);
  std::string line;
  if (!std::getline(lines, line) || line != "report 1") return report;
  while (std::getline(lines, line)) {
    const std::size_t blank = line.find(' ');
    const std::string key = line.substr(0, blank);
    const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (key == "end") {
      report.complete = true;
      break;
    }
    if (key == "handle") {
      const std::size_t second = value.find(' ');
      report.handle = std::stol(value.substr(0, second));
      report.handle_open = value.substr(second + 1) == "open";
      continue;
    }
    const std::optional<std::string> text = Unescape(value);
    if (!text) return Report{};
    if (key == "commandline")
      report.command_line = *text;
    else if (key == "argv")
      report.argv.push_back(*text);
    else if (key == "cwd")
      report.cwd = *text;
    else if (key == "pid")
      report.pid = std::stol(*text);
    else if (key == "pgid")
      report.pgid = std::stol(*text);
    else if (key == "newgroup")
      report.new_group = *text == "yes";
    else if (key == "fd")
      report.fds.push_back(std::stoi(*text));
    else if (key == "env")
      report.environment.push_back(*text);
  }
  return report;
}

// How often the stub in `folder` was started, by the lines of its starts file.
inline int StartsBeside(const std::filesystem::path& folder) {
  std::ifstream in(folder / kStartsName, std::ios::binary);
  int starts = 0;
  for (std::string line; std::getline(in, line);) starts += line == "start" ? 1 : 0;
  return starts;
}

}  // namespace stub
