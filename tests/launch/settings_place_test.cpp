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
      {"XDG_CONFIG_HOME absolute", "/data/conf", "/home/p", "/data/conf"},
      {"its final slashes dropped", "/data/conf//", "/home/p", "/data/conf"},
      {"HOME at the root", std::nullopt, "/", "/.config"},
      {"XDG_CONFIG_HOME unset", std::nullopt, "/home/p", "/home/p/.config"},
      {"XDG_CONFIG_HOME empty", "", "/home/p", "/home/p/.config"},
      {"XDG_CONFIG_HOME relative", "conf", "/home/p", "/home/p/.config"},
      {"XDG_CONFIG_HOME relative with a dot", "./conf", "/home/p/", "/home/p/.config"},
      {"neither: no folder", std::nullopt, std::nullopt, ""},
      {"a relative HOME gives none either", "", "home/p", ""},
      {"an empty HOME gives none either", std::nullopt, "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ConfigHome(c.xdg_config_home, c.home), c.expected) << c.what;
}

// Which file the settings operations use over a run: after the one look at the player's file, and
// after a store beside the launcher was refused for its folder.
TEST(SettingsPlace, TheFileBesideUntilTheFolderRefusesOrThePlayersFileExists) {
  const std::string beside = "/opt/game/launcher.ini";
  const std::string player = "/home/p/.config/game/launcher.ini";
  struct Case {
    const char* what;
    std::string player;
    bool player_file_exists;
    const std::string* path_first;
    bool moves;  // a refusal for the folder sends the store to the player's file
  };
  const Case cases[] = {
      {"no player's file yet", player, false, &beside, true},
      {"the player's file exists", player, true, &player, false},
      {"no player's folder at all", "", false, &beside, false},
      {"no player's folder, whatever the look said", "", true, &beside, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettingsPlace place(beside, c.player, c.player_file_exists);
    EXPECT_EQ(place.Path(), *c.path_first);
    EXPECT_EQ(place.CanMoveToPlayerFile(), c.moves);
    if (!c.moves) continue;
    place.MoveToPlayerFile();
    EXPECT_EQ(place.Path(), player);
    EXPECT_FALSE(place.CanMoveToPlayerFile()) << "a refusal of the player's file is reported";
    EXPECT_EQ(place.Beside(), beside);
  }
}

}  // namespace
}  // namespace launch
