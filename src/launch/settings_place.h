// Where the settings file is: beside the launcher, or the player's own. The launcher's one rule for
// it; README's "Where the settings are kept" says the same to the player.
//
// The file beside the launcher (ExeDir + IniName) is the settings file wherever the player may write
// it: the launcher's folder takes new files, whether the file is there (then it is read and
// replaced) or missing (then the first run creates it). So each install keeps its own choices, and a
// hand edit beside the launcher counts, whatever the player's own file holds.
//
// Only where the launcher's folder takes no new file for the player (no right to create a file in
// it, a read-only file system: an installer's Program Files, a system package under /usr, a
// read-only mount) is the settings file the player's own. There a readable file beside the launcher
// is the starting point (a studio's shipped defaults, Autostart included): it is read while the
// player's file is missing, the first store carries its content into the player's file, and it is
// never changed. Which refusals say "takes no new file" is decided in one place per system, beside
// the store (sys::FolderTakesNewFile, launch::FileCreateError::FolderClosed).
//
// A read-only file in a folder that takes new files is still the settings file, and every store's
// refusal is reported: the player, who may write that folder, made the file read-only (or may make
// it writable again), and the choices shown must not go silently to a file the player does not look
// at. Like Windows' file virtualisation for older programs, one store per program path, but in a
// folder of the player's that the launcher names.
//
// The start pays one existence test of the player's file, as it always did: the launcher's folder
// is asked whether it takes new files only when the player's file exists. Otherwise the answer
// changes nothing: every read goes to the file beside either way, and a store there that the folder
// refuses goes to the player's file then.
//
// Pure rules; the system's answers come from the caller.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace launch {

// The base folder of the player's settings on Linux, as the XDG base directory rules give it, with
// its final slash: `xdg_config_home` when it is an absolute path ("/" included: the root is a folder
// like any other), otherwise `home` followed by ".config" (unset, empty or relative values of either
// are ignored, as the rules say). Empty when neither gives an absolute path.
std::string ConfigHome(std::optional<std::string_view> xdg_config_home, std::optional<std::string_view> home);

class SettingsPlace {
 public:
  // `beside`: ExeDir + IniName. `player`: the player's own file, empty when the system names no
  // folder for it. `player_file_exists`: the one look at it, taken at the start.
  // `folder_takes_new_file()`: whether the launcher's folder takes a new file for the player, asked
  // once, and only when the player's file exists.
  template <typename FolderQuestion>
  SettingsPlace(std::string beside, std::string player, bool player_file_exists,
                FolderQuestion folder_takes_new_file)
      : beside_(std::move(beside)),
        player_(std::move(player)),
        player_in_use_(!player_.empty() && player_file_exists && !folder_takes_new_file()) {}

  // The settings file: for the first-run rule's test, every read, and every store's first try.
  const std::string& Path() const { return player_in_use_ ? player_ : beside_; }

  // Whether a store at Path() that was refused because the folder takes no new file goes to the
  // player's file instead: only a store beside the launcher does, and only where there is a
  // player's file. Otherwise the refusal is reported.
  bool CanMoveToPlayerFile() const { return !player_in_use_ && !player_.empty(); }

  // A store at the player's file succeeded: it is Path() from now on.
  void MoveToPlayerFile() { player_in_use_ = true; }

  // Whether what a read or a store finds at `path` comes from the file beside the launcher while
  // there is no file at `path`: so for the player's file, whose starting point the file beside is.
  bool StartsFromBeside(const std::string& path) const { return !player_.empty() && path == player_; }

  const std::string& Beside() const { return beside_; }
  const std::string& Player() const { return player_; }

 private:
  std::string beside_;
  std::string player_;
  bool player_in_use_;
};

}  // namespace launch
