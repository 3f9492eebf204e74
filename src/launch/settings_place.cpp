#include "launch/settings_place.h"

#include <utility>

namespace launch {

namespace {

bool Absolute(std::optional<std::string_view> path) { return path && !path->empty() && path->front() == '/'; }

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

SettingsPlace::SettingsPlace(std::string beside, std::string player, bool player_file_exists,
                             const std::function<bool()>& folder_takes_new_file)
    : beside_(std::move(beside)), player_(std::move(player)) {
  player_in_use_ = !player_.empty() && player_file_exists && !folder_takes_new_file();
}

}  // namespace launch
