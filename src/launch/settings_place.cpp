#include "launch/settings_place.h"

#include <utility>

namespace launch {

namespace {

bool Absolute(std::optional<std::string_view> path) { return path && !path->empty() && path->front() == '/'; }

}  // namespace

std::string ConfigHome(std::optional<std::string_view> xdg_config_home, std::optional<std::string_view> home) {
  std::string base;
  if (Absolute(xdg_config_home))
    base = *xdg_config_home;
  else if (Absolute(home))
    base = std::string(*home) + "/.config";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

SettingsPlace::SettingsPlace(std::string beside, std::string player, bool player_file_exists)
    : beside_(std::move(beside)), player_(std::move(player)), player_in_use_(player_file_exists && !player_.empty()) {}

}  // namespace launch
