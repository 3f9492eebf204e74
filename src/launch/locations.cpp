/*
 * Cuts command lines and paths by searching for single ASCII characters. FolderPart and
 * FileNamePart split at the same place, so their results joined give the path back.
 */
#include "launch/locations.h"

namespace launch {

std::string GetCmdLineTail(std::string_view line) {
  std::size_t start;
  if (!line.empty() && line.front() == '"') {
    const std::size_t close = line.find('"', 1);
    if (close == std::string_view::npos) return {};
    start = close + 1;
    if (start < line.size() && line[start] == ' ') ++start;
  } else {
    // Just one blank is dropped: "a.exe  -x" with two blanks gives " -x".
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return {};
    start = blank + 1;
  }
  if (start >= line.size()) return {};
  return std::string(line.substr(start));
}

namespace {

std::size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/:"); }

}  // namespace

std::string FolderPart(std::string_view path) {
  const std::size_t sep = LastSeparator(path);
  return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep + 1));
}

std::string FileNamePart(std::string_view path) {
  const std::size_t sep = LastSeparator(path);
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string ChangeExtension(std::string_view file_name, std::string_view extension) {
  // Expects a name without its folder, as a dot in a folder name would be found too. With ".ini",
  // "a.b.exe" becomes "a.b.ini" and ".cfg" becomes ".cfg.ini".
  const std::size_t dot = file_name.rfind('.');
  std::string result(dot == std::string_view::npos || dot == 0 ? file_name : file_name.substr(0, dot));
  result += extension;
  return result;
}

}  // namespace launch
