#include "launch/settings_place.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace launch {
namespace {

using Variable = std::optional<std::string_view>;

TEST(ConfigHome, IsXdgConfigHomeWhenAbsoluteOtherwiseHomeDotConfig) {
  struct Case {
    const char* what;
    Variable xdg_config_home;
    Variable home;
    const char* expected;
  };
  const Case cases[] = {
      {"XDG_CONFIG_HOME absolute", "/data/conf", "/home/p", "/data/conf/"},
      {"its final slashes dropped but one", "/data/conf//", "/home/p", "/data/conf/"},
      {"XDG_CONFIG_HOME the root, an absolute path like any other", "/", "/home/p", "/"},
      {"the root written twice", "//", "/home/p", "/"},
      {"HOME at the root", std::nullopt, "/", "/.config/"},
      {"XDG_CONFIG_HOME unset", std::nullopt, "/home/p", "/home/p/.config/"},
      {"XDG_CONFIG_HOME empty", "", "/home/p", "/home/p/.config/"},
      {"XDG_CONFIG_HOME relative", "conf", "/home/p", "/home/p/.config/"},
      {"XDG_CONFIG_HOME relative with a dot", "./conf", "/home/p/", "/home/p/.config/"},
      {"neither: no folder", std::nullopt, std::nullopt, ""},
      {"a relative HOME gives none either", "", "home/p", ""},
      {"an empty HOME gives none either", std::nullopt, "", ""},
      {"XDG_CONFIG_HOME absolute needs no HOME", "/data/conf", std::nullopt, "/data/conf/"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConfigHome(c.xdg_config_home, c.home), c.expected) << c.what;
}

// Which file the settings operations use over a run: after the look at the player's file and the
// question to the launcher's folder, and after a store beside the launcher was refused for its
// folder.
TEST(SettingsPlace, TheFileBesideWhereItsFolderTakesNewFilesOtherwiseThePlayersOwn) {
  const std::string beside = "/opt/game/launcher.ini";
  const std::string player = "/home/p/.config/game/launcher.ini";
  struct Case {
    const char* what;
    std::string player;
    bool player_file_exists;
    bool folder_takes_new_file;
    const std::string* path_first;
    bool asks_folder;  // the launcher's folder is asked (only where the answer matters)
    bool moves;        // a refusal for the folder sends the store to the player's file
  };
  const Case cases[] = {
      {"no player's file yet, an open folder", player, false, true, &beside, false, true},
      {"no player's file yet, a closed folder: found by the store", player, false, false, &beside, false,
       true},
      {"the player's file, the launcher's folder closed", player, true, false, &player, true, false},
      {"the player's file, the launcher's folder open: another install's", player, true, true, &beside, true,
       true},
      {"no player's folder at all", "", false, false, &beside, false, false},
      {"no player's folder, whatever the look said", "", true, false, &beside, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int questions = 0;
    SettingsPlace place(beside, c.player, c.player_file_exists, [&] {
      ++questions;
      return c.folder_takes_new_file;
    });
    EXPECT_EQ(questions, c.asks_folder ? 1 : 0);
    EXPECT_EQ(place.Path(), *c.path_first);
    EXPECT_EQ(place.CanMoveToPlayerFile(), c.moves);
    EXPECT_EQ(place.StartsFromBeside(player), !c.player.empty());
    EXPECT_FALSE(place.StartsFromBeside(beside));
    if (!c.moves) continue;
    place.MoveToPlayerFile();
    EXPECT_EQ(place.Path(), player);
    EXPECT_FALSE(place.CanMoveToPlayerFile()) << "a refusal of the player's file is reported";
    EXPECT_EQ(place.Beside(), beside);
  }
}

}  // namespace
}  // namespace launch
