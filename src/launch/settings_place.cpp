/*
 * Picks the base folder by text tests alone: the first absolute candidate wins, normalised to one
 * final slash.
 */
#include "launch/settings_place.h"

namespace launch {

namespace {

bool Absolute(std::optional<std::string_view> path) { return path && !path->empty() && path->front() == '/'; }

// Needs a non-empty path, which Absolute has checked before each call; "/a//" becomes "/a/", and
// "//" stays a single "/".
std::string WithFinalSlash(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  std::string folder(path);
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string ConfigHome(std::optional<std::string_view> xdg_config_home,
                       std::optional<std::string_view> home) {
  if (Absolute(xdg_config_home)) return WithFinalSlash(*xdg_config_home);
  if (Absolute(home)) return WithFinalSlash(*home) + ".config/";
  return {};
}

}  // namespace launch
