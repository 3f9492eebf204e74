#include "launch/settings_place.h"

#include <utility>

namespace launch {

namespace {

bool Absolute(std::optional<std::string_view> path) { return path && !path->empty() && path->front() == '/'; }

// "/" alone becomes empty, so that appending "/name" gives "/name".
std::string WithoutFinalSlashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

}  // namespace

std::string ConfigHome(std::optional<std::string_view> xdg_config_home,
                       std::optional<std::string_view> home) {
  if (Absolute(xdg_config_home)) return WithoutFinalSlashes(*xdg_config_home);
  if (Absolute(home)) return WithoutFinalSlashes(*home) + "/.config";
  return {};
}

SettingsPlace::SettingsPlace(std::string beside, std::string player, bool player_file_exists)
    : beside_(std::move(beside)),
      player_(std::move(player)),
      player_in_use_(player_file_exists && !player_.empty()) {}

}  // namespace launch
