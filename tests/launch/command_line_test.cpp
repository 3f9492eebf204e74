/*
 * Checks how settings become the text that starts the game, one stage at a time and then together.
 * A resolution text is split into items, ListItem picks width and height or raises an error,
 * BuildRunFlags turns the flags into switches, BuildRunParams sets the texts among them, and
 * AssembleCommandLine puts folder and program name in front and the passed-on tail behind. The
 * expected texts are compared byte for byte, since doubled and trailing blanks are part of the
 * result.
 */
#include "launch/command_line.h"

#include <gtest/gtest.h>

#include "launch/error.h"
#include "support/product_names.h"

namespace launch {
namespace {

using Items = std::vector<std::string>;
using test_support::kGame;

struct SplitCase {
  const char* text;
  Items items;
};

TEST(SplitResolution, SplitsAtLowerCaseXAndBlanks) {
  // Blanks around an x belong to that separator, so "1920 x 1080" gives two items, whereas two x
  // in a row enclose an empty one. An x at either end also leaves an empty item there, but a text
  // of blanks alone gives no items at all. Text without a separator stays one item, which ListItem
  // later refuses when asked for the height.
  const SplitCase cases[] = {
      {"1920x1080", {"1920", "1080"}},
      {"1920 x 1080", {"1920", "1080"}},
      {"  1920 x 1080  ", {"1920", "1080"}},
      {"1280 720", {"1280", "720"}},
      {"1920x1080x32", {"1920", "1080", "32"}},
      {"1920xx1080", {"1920", "", "1080"}},
      {"1920x", {"1920", ""}},
      {"x1080", {"", "1080"}},
      {"x", {"", ""}},
      {"axb", {"a", "b"}},
      {"1920X1080", {"1920X1080"}},
      {"1920", {"1920"}},
      {"1920*1080", {"1920*1080"}},
      {"", {}},
      {"   ", {}},
      {"\t1920\tx\t1080\n", {"1920", "1080"}},
      // Quotes group; x and blanks inside do not split; a doubled quote stands for one.
      {R"("19 x 20"x1080)", {"19 x 20", "1080"}},
      {R"("a""b"x"")", {R"(a"b)", ""}},
      {R"("1920x1080)", {"1920x1080"}},
      {R"(1920x"1080)", {"1920", "1080"}},
      // Characters above 127 are ordinary characters, not blanks.
      {"\xC2\xA0"
       "1920x1080",
       {"\xC2\xA0"
        "1920",
        "1080"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(SplitResolution(c.text), c.items) << "text: [" << c.text << "]";
}

TEST(ListItem, MissingItemRaisesTheListIndexErrorWithItsIndex) {
  const Items one{"1920"};
  EXPECT_EQ(ListItem(one, 0), "1920");
  // The error is caught by hand because its message and index are checked too; FAIL ends the test
  // if nothing is thrown.
  try {
    ListItem(one, 1);
    FAIL() << "no error";
  } catch (const ListIndexError& e) {
    EXPECT_STREQ(e.what(), "List index (1) out of bounds");
    EXPECT_EQ(e.Index(), 1);
  }
  try {
    // An empty list is what SplitResolution makes of an empty or blank text, so there the width,
    // item 0, is already missing.
    ListItem(Items{}, 0);
    FAIL() << "no error";
  } catch (const LaunchError& e) {  // caught through the common base, as the error report does
    EXPECT_STREQ(e.what(), "List index (0) out of bounds");
  }
}

// Only the flags are overwritten; the texts keep their designed defaults.
LaunchSettings AllFlags(bool on) {
  LaunchSettings s = DesignedDefaults();
  for (std::size_t i = 0; i < s.flags.size(); ++i) s.flags[i] = on;
  return s;
}

TEST(RunFlags, SwitchesInTheirOrderWithPostProcessInverted) {
  struct Case {
    const char* what;
    LaunchSettings settings;
    const char* flags;
  } cases[] = {
      {"defaults", DesignedDefaults(), " -vsync"},
      {"every flag on", AllFlags(true), " -windowed -vsync -editor -unlock -no_music"},
      {"every flag off", AllFlags(false), " -no_post"},
  };
  for (const Case& c : cases) {
    // Flags are read through a callback, so the builder depends on no particular store of
    // settings. Each switch brings its own leading blank, which lets the result be appended
    // directly and be empty when nothing applies. PostProcess adds -no_post when it is off, and
    // DevMode accounts for both -editor and -unlock.
    EXPECT_EQ(BuildRunFlags([&](Setting s) { return c.settings.Flag(s); }), c.flags) << c.what;
  }
  // Autostart adds nothing, and is never even read.
  LaunchSettings autostart = DesignedDefaults();
  autostart.SetFlag(Setting::Autostart, true);
  std::vector<Setting> read;
  EXPECT_EQ(BuildRunFlags([&](Setting s) {
              read.push_back(s);
              return autostart.Flag(s);
            }),
            " -vsync");
  // Comparing the recorded list pins the order and the number of the reads: each of the five
  // settings once.
  EXPECT_EQ(read, (std::vector<Setting>{Setting::Windowed, Setting::VSync, Setting::PostProcess,
                                        Setting::DevMode, Setting::NoMusic}));
}

TEST(RunParams, InsertsEveryTextAsItIs) {
  struct Case {
    const char* fps;
    const char* language;
    const char* flags;
    const char* params;
  } cases[] = {
      {"60fps", "english", " -vsync", " -width 1920 -height 1080 -60fps -language english -vsync"},
      {"60", "english", "", " -width 1920 -height 1080 -60 -language english"},
      {"", "english", "", " -width 1920 -height 1080 - -language english"},
      {"60fps", "", " -vsync", " -width 1920 -height 1080 -60fps -language  -vsync"},
      {"60fps", "", "", " -width 1920 -height 1080 -60fps -language "},
      {"60 fps", "English us", "", " -width 1920 -height 1080 -60 fps -language English us"},
  };
  // The texts are neither checked, trimmed nor quoted. An empty fps leaves a lone "-", and an
  // empty language leaves two blanks before -vsync: the one after -language and the one the flags
  // begin with.
  for (const Case& c : cases) EXPECT_EQ(BuildRunParams("1920", "1080", c.fps, c.language, c.flags), c.params);
  EXPECT_EQ(BuildRunParams("", "", "60fps", "english", ""), " -width  -height  -60fps -language english");
}

// The three worked examples, byte for byte.
TEST(CommandLine, WorkedExamples) {
  const std::string dir = R"(C:\Games\)";
  {
    const LaunchSettings s = DesignedDefaults();
    const std::string flags = BuildRunFlags([&](Setting k) { return s.Flag(k); });
    EXPECT_EQ(flags, " -vsync");
    const std::string params = BuildRunParams("1920", "1080", "60fps", "english", flags);
    EXPECT_EQ(params, " -width 1920 -height 1080 -60fps -language english -vsync");
    // The blank between parameters and tail is written even when the tail is empty, hence the one
    // at the end.
    EXPECT_EQ(AssembleCommandLine(dir, params, ""),
              dir + kGame + " -width 1920 -height 1080 -60fps -language english -vsync ");
  }
  {
    const LaunchSettings s = AllFlags(true);
    const std::string flags = BuildRunFlags([&](Setting k) { return s.Flag(k); });
    EXPECT_EQ(flags, " -windowed -vsync -editor -unlock -no_music");
    EXPECT_EQ(AssembleCommandLine(dir, BuildRunParams("1920", "1080", "60fps", "english", flags), "-x"),
              dir + kGame +
                  " -width 1920 -height 1080 -60fps -language english -windowed -vsync -editor -unlock "
                  "-no_music -x");
  }
  {
    const LaunchSettings s = AllFlags(false);
    const std::string flags = BuildRunFlags([&](Setting k) { return s.Flag(k); });
    // With "800x600" item 0 is the width and item 1 the height, the path a resolution text takes
    // into the parameters.
    const Items res = SplitResolution("800x600");
    EXPECT_EQ(BuildRunParams(ListItem(res, 0), ListItem(res, 1), "30fps", "german", flags),
              " -width 800 -height 600 -30fps -language german -no_post");
  }
}

TEST(CommandLine, PathStaysUnquotedAndTheTailFollowsOneBlank) {
  // The tail is copied with its own blanks and quotes. This one begins with a blank, so two stand
  // after -p.
  EXPECT_EQ(AssembleCommandLine(R"(C:\My Games\Vorna Spiel\)", " -p", R"( "a b"  c)"),
            R"(C:\My Games\Vorna Spiel\)" + kGame + R"( -p  "a b"  c)");
  // No separator is added between folder and program name: the folder has to end with its own, and
  // an empty folder leaves the bare name.
  EXPECT_EQ(AssembleCommandLine("", " -p", ""), kGame + " -p ");
  EXPECT_EQ(AssembleCommandLine("/opt/v\xC3\xA9/", "", "x"), "/opt/v\xC3\xA9/" + kGame + " x");
}

}  // namespace
}  // namespace launch
