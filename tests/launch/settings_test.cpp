/*
 * Pins the settings table, its defaults and its choice lists to literal values, so that a renamed
 * or reordered entry fails here. The first test fixes the table's order, and the later ones reach
 * settings by their enum value through Info and DesignedDefaults.
 */
#include "launch/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace launch {
namespace {

// Both arrays run parallel to kSettings, so a new setting needs an entry in each at its own index.
TEST(Settings, TableHoldsTheNineSettingsInFileOrder) {
  const char* keys[] = {"Windowed", "VSync",      "PostProcess", "DevMode", "Autostart",
                        "NoMusic",  "Resolution", "FPS",         "Language"};
  const char* controls[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5",
                            "CheckBox6", "ComboBox1", "ComboBox2", "ComboBox3"};
  for (std::size_t i = 0; i < kSettings.size(); ++i) {
    // The enum value doubles as the table index: Windowed is 0 and Language is 8.
    EXPECT_EQ(static_cast<std::size_t>(kSettings[i].setting), i);
    EXPECT_EQ(kSettings[i].key, keys[i]);
    EXPECT_EQ(kSettings[i].control, controls[i]);
    // Indexes 0 to 5 are flags and 6 to 8 are texts; another flag moves this boundary.
    EXPECT_EQ(kSettings[i].kind, i < 6 ? SettingKind::Flag : SettingKind::Text);
  }
}

TEST(Settings, DesignedDefaults) {
  const LaunchSettings d = DesignedDefaults();
  EXPECT_FALSE(d.Flag(Setting::Windowed));
  EXPECT_TRUE(d.Flag(Setting::VSync));
  EXPECT_TRUE(d.Flag(Setting::PostProcess));
  EXPECT_FALSE(d.Flag(Setting::DevMode));
  EXPECT_FALSE(d.Flag(Setting::Autostart));
  EXPECT_FALSE(d.Flag(Setting::NoMusic));
  EXPECT_EQ(d.Text(Setting::Resolution), "1920x1080");
  EXPECT_EQ(d.Text(Setting::FPS), "60fps");
  EXPECT_EQ(d.Text(Setting::Language), "english");
}

TEST(Settings, TextDefaultsAreTheDesignedEntriesOfTheirLists) {
  // The first resolution and frame rate, the second language.
  EXPECT_EQ(Info(Setting::Resolution).choices[0], Info(Setting::Resolution).default_value);
  EXPECT_EQ(Info(Setting::FPS).choices[0], Info(Setting::FPS).default_value);
  // Index 0 is "czech", so the default "english" sits at index 1.
  EXPECT_EQ(Info(Setting::Language).choices[1], Info(Setting::Language).default_value);
}

TEST(Settings, ChoiceListsInTheirExactOrder) {
  // ASSERT stops the test on a wrong size, before index 17 could reach past a shorter list.
  ASSERT_EQ(kResolutionChoices.size(), 18u);
  EXPECT_EQ(kResolutionChoices[2], "1600x1024");
  EXPECT_EQ(kResolutionChoices[12], "1176x664");
  EXPECT_EQ(kResolutionChoices[17], "640x480");
  // Copied into a vector so that one comparison covers length, order and content.
  EXPECT_EQ(std::vector<std::string_view>(kFpsChoices.begin(), kFpsChoices.end()),
            (std::vector<std::string_view>{"60fps", "30fps", "20fps", "15fps", "12fps", "10fps"}));
  ASSERT_EQ(kLanguageChoices.size(), 12u);
  EXPECT_EQ(kLanguageChoices[0], "czech");
  EXPECT_EQ(kLanguageChoices[11], "tchinese");
  // Not sorted: the lists keep the designed order, and every choice is lower case.
  EXPECT_FALSE(std::is_sorted(kResolutionChoices.begin(), kResolutionChoices.end()));
  // A setting with no choices passes without a check, and digits pass too, as in "640x480".
  for (const SettingInfo& info : kSettings)
    for (std::string_view choice : info.choices)
      EXPECT_TRUE(std::none_of(choice.begin(), choice.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
          << choice;
}

}  // namespace
}  // namespace launch
