// Where the settings file is: beside the launcher, or the player's own.
//
// The file beside the launcher (ExeDir + IniName) is the settings file wherever the player may
// create files in the launcher's folder. Where that folder takes no new file (an installer's
// Program Files, a system package under /usr, a read-only mount), a store there goes to the
// player's own file instead, which from then on is the settings file; and once the player's file
// exists it is the settings file for every read and store. A file beside the launcher that the
// player may read is so the starting point (a studio's shipped defaults) and is never changed. Like
// the system's own file virtualisation for older programs, but kept in the player's folder by name.
//
// Pure rules; the system's answers (does the player's file exist, did a store find the folder
// closed) come from the caller.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace launch {

// The base folder of the player's settings on Linux, as the XDG base directory rules give it:
// `xdg_config_home` when it is set to an absolute path, otherwise `home` followed by "/.config"
// (unset, empty or relative values are ignored, as the rules say). Empty when neither gives an
// absolute path. No final slash.
std::string ConfigHome(std::optional<std::string_view> xdg_config_home, std::optional<std::string_view> home);

class SettingsPlace {
 public:
  // `beside`: ExeDir + IniName. `player`: the player's own file, empty when the system names no
  // folder for it. `player_file_exists`: the one look at it, taken once per run.
  SettingsPlace(std::string beside, std::string player, bool player_file_exists);

  // The settings file: for the first-run rule's test, every read and every store.
  const std::string& Path() const { return player_in_use_ ? player_ : beside_; }

  // Whether a store at Path() that was refused because the folder takes no new file goes to the
  // player's file instead: only a store beside the launcher does, and only where there is a
  // player's file. Otherwise the refusal is reported.
  bool CanMoveToPlayerFile() const { return !player_in_use_ && !player_.empty(); }

  // A store at the player's file succeeded: it is Path() from now on.
  void MoveToPlayerFile() { player_in_use_ = true; }

  const std::string& Beside() const { return beside_; }
  const std::string& Player() const { return player_; }

 private:
  std::string beside_;
  std::string player_;
  bool player_in_use_;
};

}  // namespace launch
