/*
 * Drives the launcher's window logic, TVornaForm, through a fake view, host, message boxes and
 * disk, while the settings live in files in a test folder. FormCreate works out the locations and
 * loads the settings into view.values, creating the file where it is missing. A test then changes
 * view.values in the player's place and calls Button1Click, FormShow or FormClose, the last of
 * which stores the values. Changes have to come after FormCreate, since its load replaces what the
 * view held. The fakes write to one shared log, which shows the order of calls, and tests that run
 * several forms build fresh fakes for each, so that counts and logs start empty.
 */
#include "ui/form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "launch/error.h"
#include "support/product_names.h"
#include "support/temp_folder.h"
#include "ui/fakes.h"
#include "ui/settings_io.h"

namespace {

using launch::LaunchSettings;
using launch::Setting;

// The inherited fixture supplies folder, host, view, boxes, disk, log and form, already wired
// together. FormCreate is left to each test, so that files, blocked paths and the command line can
// be prepared before it.
class FormTest : public testing::Test, protected fake::FormInFolder {
 protected:
  // The settings as the file holds them now.
  LaunchSettings Stored() {
    // Every value away from its default, so that a key the file lacks shows.
    LaunchSettings away;
    // A flag whose default is "1" starts as false, any other as true, and the texts start as
    // "unset". A store that dropped a key would leave that value standing here, and a comparison
    // with the expected settings would fail.
    launch::ForEachSetting(
        [&](const launch::SettingInfo& info) { away.SetFlag(info.setting, info.default_value != "1"); },
        [&](const launch::SettingInfo& info) { away.SetText(info.setting, "unset"); });
    return fake::ReadSettingsFile(folder.Settings(), away);
  }

  // Writes the file without going through the form, as if an earlier run had left it.
  void Store(const LaunchSettings& values) { fake::WriteSettingsFile(folder.Settings(), values); }

  // Compares whole entries, so an entry with an argument must be given complete, as in
  // "SetCurrentFolder " followed by the folder.
  bool Logged(const std::string& entry) const {
    return std::find(log.begin(), log.end(), entry) != log.end();
  }
};

// All four values differ from the designed defaults, which are windowed off, post-processing on,
// 1920x1080 and english. A load or store that fell back to a default would therefore show in a
// comparison.
LaunchSettings Changed() {
  LaunchSettings s = launch::DesignedDefaults();
  s.SetFlag(Setting::Windowed, true);
  s.SetFlag(Setting::PostProcess, false);
  s.SetText(Setting::Resolution, "1280x720");
  s.SetText(Setting::Language, "polish");
  return s;
}

TEST_F(FormTest, FirstRunCreatesTheSettingsFileFromTheDefaultsAndLoadsIt) {
  // The tail is what follows the quoted launcher path and the space after it. The quotes inside it
  // have to survive, because the tail is passed on to the game as it stands.
  host.command_line = "\"" + fake::Utf8(folder.Launcher()) + "\" -x \"a b\"";
  ASSERT_FALSE(folder.HasSettings());
  form.FormCreate();
  EXPECT_EQ(form.CmdTail, "-x \"a b\"");
  EXPECT_EQ(form.ExeDir, folder.ExeDir());
  EXPECT_EQ(form.IniName, "launcher.ini");
  EXPECT_TRUE(Logged("SetCurrentFolder " + folder.ExeDir()));
  ASSERT_TRUE(folder.HasSettings());
  EXPECT_EQ(Stored(), launch::DesignedDefaults());
  EXPECT_EQ(view.values, launch::DesignedDefaults());
}

TEST_F(FormTest, ALaterRunLoadsTheStoredSettingsAndLeavesTheFileAlone) {
  Store(Changed());
  // Bytes are compared rather than parsed settings, so that rewriting the file with equal values
  // would fail the test too.
  const std::string before = folder.SettingsBytes();
  form.FormCreate();
  EXPECT_EQ(view.values, Changed());
  EXPECT_EQ(folder.SettingsBytes(), before);
}

TEST_F(FormTest, CreatingTheSettingsFileFailsTheControlsKeepTheDefaults) {
  // With the settings path blocked, the first run's attempt to create the file fails and
  // FormCreate throws.
  folder.BlockSettings();
  view.values.SetFlag(Setting::Autostart, false);
  try {
    form.FormCreate();
    FAIL() << "no error";
  } catch (const launch::LaunchError& error) {
    // rfind with position 0 matches at the start or not at all, so this is a prefix test. The
    // system's own error text after the colon is left open.
    EXPECT_EQ(std::string(error.what())
                  .rfind("Unable to create file \"" + fake::Utf8(folder.Settings()) + "\": ", 0),
              0u)
        << error.what();
  }
  // The locations were worked out before the settings steps.
  EXPECT_EQ(form.ExeDir, folder.ExeDir());
  EXPECT_EQ(form.IniName, "launcher.ini");
  // The exception leaves FormCreate, yet the controls hold usable values, so the window can still
  // be shown and used.
  EXPECT_EQ(view.values, launch::DesignedDefaults());
  EXPECT_FALSE(view.values.Flag(Setting::Autostart));
}

TEST_F(FormTest, OpeningTheSettingsFileFailsTheControlsKeepTheDefaults) {
  // The file says Windowed=1, which differs from the default. If its content reached the controls
  // in spite of the read error, the comparison with the defaults below would fail.
  test_support::WriteBytes(fake::Utf8(folder.Settings()), "[Settings]\r\nWindowed=1\r\n");
  disk.unreadable_files.insert(fake::Utf8(folder.Settings()));
  try {
    form.FormCreate();
    FAIL() << "no error";
  } catch (const launch::LaunchError& error) {
    EXPECT_EQ(
        std::string(error.what()).rfind("Unable to open file \"" + fake::Utf8(folder.Settings()) + "\": ", 0),
        0u)
        << error.what();
  }
  EXPECT_EQ(view.values, launch::DesignedDefaults());
}

// One launch: the launcher's arguments and the controls going in, and the three texts the form
// builds from them coming out.
struct LaunchCase {
  const char* what;
  const char* tail;  // the launcher's own arguments
  LaunchSettings settings;
  // Switches that come from the flags, each with a space in front, so that they can be appended
  // directly.
  const char* run_flags;
  // Width, height, frame rate and language, followed by run_flags.
  const char* run_params;
  // This is run_params, one space and the launcher's tail. A tail of "-x" gives "... -no_music
  // -x", and an empty tail leaves the space at the end.
  const char* line_after_game;  // the command line after ExeDir + the game
};

// Autostart is not in the list and keeps its default, off. PostProcess is on without adding a
// switch, while DevMode accounts for two, -editor and -unlock.
LaunchSettings EveryFlagOn() {
  LaunchSettings s = launch::DesignedDefaults();
  for (Setting f :
       {Setting::Windowed, Setting::VSync, Setting::PostProcess, Setting::DevMode, Setting::NoMusic})
    s.SetFlag(f, true);
  return s;
}

// Goes through the whole flags array, Autostart included. PostProcess is the one flag that adds a
// switch when it is off, -no_post. The texts also leave their defaults, so 800x600 must come out
// as -width 800 -height 600.
LaunchSettings EveryFlagOff() {
  LaunchSettings s = launch::DesignedDefaults();
  for (std::size_t i = 0; i < s.flags.size(); ++i) s.flags[i] = false;
  s.SetText(Setting::Resolution, "800x600");
  s.SetText(Setting::FPS, "30fps");
  s.SetText(Setting::Language, "german");
  return s;
}

TEST_F(FormTest, LaunchStartsTheGameWithTheWholeCommandLineAndClosesTheWindow) {
  const LaunchCase cases[] = {
      {"designed defaults", "", launch::DesignedDefaults(), " -vsync",
       " -width 1920 -height 1080 -60fps -language english -vsync",
       " -width 1920 -height 1080 -60fps -language english -vsync "},
      {"every flag on, -x passed through", " -x", EveryFlagOn(),
       " -windowed -vsync -editor -unlock -no_music",
       " -width 1920 -height 1080 -60fps -language english -windowed -vsync -editor -unlock -no_music",
       " -width 1920 -height 1080 -60fps -language english -windowed -vsync -editor -unlock -no_music -x"},
      {"every flag off", "", EveryFlagOff(), " -no_post",
       " -width 800 -height 600 -30fps -language german -no_post",
       " -width 800 -height 600 -30fps -language german -no_post "},
  };
  folder.PutGameBytes();
  for (const LaunchCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own log and fakes, because the checks below expect exactly one start and
    // an order of entries that begins at that start.
    fake::Log case_log;
    fake::FakeView case_view(case_log);
    fake::FakeHost case_host(case_log);
    case_host.command_line = "\"" + fake::Utf8(folder.Launcher()) + "\"" + c.tail;
    case_host.executable_path = fake::Utf8(folder.Launcher());
    fake::FakeBoxes case_boxes(case_log);
    fake::FakeDisk case_disk;
    ui::TVornaForm case_form(case_view, case_host, case_boxes, case_disk);
    case_form.FormCreate();
    // Set after FormCreate, whose load would otherwise overwrite the case's settings.
    case_view.values = c.settings;
    case_form.Button1Click();
    ASSERT_EQ(case_host.starts.size(), 1u);
    EXPECT_EQ(case_host.starts[0].path, fake::Utf8(folder.Game()));
    EXPECT_EQ(case_host.starts[0].command, fake::Utf8(folder.Game()) + c.line_after_game);
    EXPECT_EQ(case_form.RunFlags, c.run_flags);
    EXPECT_EQ(case_form.RunParams, c.run_params);
    // Nothing more from the window until the close: this fake's close ends nothing, so the window
    // is enabled again after it, without Launch.
    const fake::Log tail(std::find(case_log.begin(), case_log.end(), "StartProcess"), case_log.end());
    // If the start was never logged, find returns the end, the copied tail is empty and this
    // comparison fails.
    EXPECT_EQ(tail, (fake::Log{"StartProcess", "DisableLaunch", "Disable", "Close", "Enable"}));
    EXPECT_TRUE(case_boxes.boxes.empty());
  }
}

TEST_F(FormTest, AMissingGameIsReportedWithTheWindowDisabledAndNothingStored) {
  form.FormCreate();
  const std::string before = folder.SettingsBytes();
  // Makes the controls differ from the file, so that a store during the failed launch would change
  // the bytes compared below.
  view.values.SetFlag(Setting::Windowed, true);
  // The game file was not put into the folder, so the launch stops at its check for the game,
  // before the command line is built.
  form.Button1Click();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, test_support::kGameMissing);
  EXPECT_EQ(boxes.boxes[0].caption, test_support::kCaption);
  // The box records the window's state at the moment it was shown. The window is disabled while
  // the message is up and enabled again by the time the click returns.
  EXPECT_FALSE(boxes.boxes[0].window_enabled);
  EXPECT_TRUE(view.enabled);
  EXPECT_TRUE(host.starts.empty());
  EXPECT_FALSE(Logged("Close"));
  EXPECT_EQ(folder.SettingsBytes(), before);
  EXPECT_TRUE(form.RunParams.empty()) << "no command line is built";
}

TEST_F(FormTest, AGameThatCannotBeStartedIsReportedAndTheWindowStaysOpen) {
  folder.PutGameBytes();
  form.FormCreate();
  const std::string before = folder.SettingsBytes();
  host.start_succeeds = false;
  form.Button1Click();
  // The fake host records the attempt even though it reports failure, so one entry here means one
  // try, not a running game.
  ASSERT_EQ(host.starts.size(), 1u);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Unable to start \"" + fake::Utf8(folder.Game()) + "\": Exec format error");
  EXPECT_EQ(boxes.boxes[0].caption, test_support::kCaption);
  EXPECT_FALSE(boxes.boxes[0].window_enabled);
  EXPECT_TRUE(view.enabled);
  EXPECT_FALSE(Logged("Close"));
  EXPECT_EQ(folder.SettingsBytes(), before);
}

// The resolution is split at a lowercase "x", and the width is taken before the height. The
// exception carries the index of the first piece that is not there.
TEST_F(FormTest, AResolutionThatCannotBeSplitStopsTheLaunchWithPartialTexts) {
  struct Case {
    const char* resolution;
    int index;
    const char* width_after;
  };
  // "1920" gives one piece: the width is assigned and piece 1 is missing. "1920X1080" is also one
  // piece, since the capital X does not separate. Empty or blank text gives no piece, so piece 0
  // already fails and the width keeps its earlier text.
  const Case cases[] = {
      {"1920", 1, "1920"}, {"1920X1080", 1, "1920X1080"}, {"", 0, "earlier"}, {" \t ", 0, "earlier"}};
  folder.PutGameBytes();
  form.FormCreate();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resolution);
    // Marker texts show which fields the failed launch reached before it threw.
    form.ResWidth = form.ResHeight = form.RunParams = "earlier";
    view.values.SetFlag(Setting::Windowed, true);
    view.values.SetText(Setting::Resolution, c.resolution);
    try {
      form.Button1Click();
      FAIL() << "no error";
    } catch (const launch::ListIndexError& error) {
      EXPECT_EQ(error.Index(), c.index);
    }
    EXPECT_EQ(form.RunFlags, " -windowed -vsync") << "rebuilt before the split";
    EXPECT_EQ(form.ResWidth, c.width_after);
    EXPECT_EQ(form.ResHeight, "earlier");
    EXPECT_EQ(form.RunParams, "earlier");
    EXPECT_TRUE(host.starts.empty());
    EXPECT_TRUE(boxes.boxes.empty());
    // The window has to be enabled again on the way out of the exception too, or the player could
    // not correct the resolution.
    EXPECT_TRUE(view.enabled);
  }
  // Corrected, the next request rebuilds everything.
  view.values.SetFlag(Setting::Windowed, false);
  view.values.SetText(Setting::Resolution, "1024x768");
  form.Button1Click();
  ASSERT_EQ(host.starts.size(), 1u);
  EXPECT_EQ(form.RunFlags, " -vsync");
  EXPECT_EQ(host.starts[0].command,
            fake::Utf8(folder.Game()) + " -width 1024 -height 768 -60fps -language english -vsync ");
}

// One form is shown three times: with Autostart off, with it on but skipped by the host, and with
// it on and not skipped. Only the last show starts the game.
TEST_F(FormTest, AutostartLaunchesWhenShownUnlessTheHostSaysThisRunSkipsIt) {
  folder.PutGameBytes();
  form.FormCreate();

  form.FormShow();
  EXPECT_TRUE(host.starts.empty()) << "Autostart off";
  EXPECT_EQ(host.skip_asked, 0) << "the question matters only with Autostart";

  view.values.SetFlag(Setting::Autostart, true);
  host.skip_autostart = true;
  form.FormShow();
  EXPECT_TRUE(host.starts.empty()) << "skipped";
  EXPECT_FALSE(Logged("Close"));
  EXPECT_TRUE(view.values.Flag(Setting::Autostart));
  ui::CloseAction action = ui::CloseAction::Free;
  // Skipping affects the launch of this run and not the setting. The close must write Autostart as
  // on, or one skipped run would turn it off for later ones.
  form.FormClose(action);
  EXPECT_TRUE(Stored().Flag(Setting::Autostart)) << "stored as it is";

  host.skip_autostart = false;
  form.FormShow();
  ASSERT_EQ(host.starts.size(), 1u);
  EXPECT_EQ(host.starts[0].command,
            fake::Utf8(folder.Game()) + " -width 1920 -height 1080 -60fps -language english -vsync ")
      << "Autostart adds no switch";
  // A click on Launch logs "Enable" after the close. Here the close is the last entry, so the
  // launch from FormShow does not go through that enabling step.
  EXPECT_EQ(log.back(), "Close");
}

TEST_F(FormTest, AutostartWithABadResolutionOrAMissingGameStartsNothing) {
  form.FormCreate();
  view.values.SetFlag(Setting::Autostart, true);
  form.FormShow();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, test_support::kGameMissing);

  // With the game in place the launch gets past the check for it and reaches the resolution, whose
  // error leaves FormShow as an exception instead of a message box.
  folder.PutGameBytes();
  view.values.SetText(Setting::Resolution, "1920");
  EXPECT_THROW(form.FormShow(), launch::ListIndexError);
  EXPECT_TRUE(host.starts.empty());
  EXPECT_FALSE(Logged("Close"));
}

TEST_F(FormTest, CloseStoresTheControlsAndLeavesTheActionAlone) {
  form.FormCreate();
  view.values = Changed();
  // FormClose takes the action by reference. The value is checked afterwards because changing it
  // would change what the close does to the window.
  ui::CloseAction action = ui::CloseAction::Free;
  form.FormClose(action);
  EXPECT_EQ(action, ui::CloseAction::Free);
  EXPECT_EQ(Stored(), Changed());
}

TEST_F(FormTest, ACloseWhoseStoreFailsRaisesEveryTimeAndStoresLater) {
  form.FormCreate();
  view.values = Changed();
  folder.BlockSettings();
  ui::CloseAction action = ui::CloseAction::Free;
  // A failed store must not mark the settings as stored: the second close tries again and throws
  // again, and the third, with the path free, writes the values.
  EXPECT_THROW(form.FormClose(action), launch::LaunchError);
  EXPECT_THROW(form.FormClose(action), launch::LaunchError);
  folder.UnblockSettings();
  form.FormClose(action);
  EXPECT_EQ(Stored(), Changed());
}

// ---- which file holds the settings: beside the launcher, or the player's own ----

// How the player's settings folder answers.
enum class PlayerFolder { Creatable, NotCreatable, Closed, FolderAtTheFile };

// What changes on the disk while the window is open.
enum class MidRun {
  Nothing,
  HandEditBeside,     // the player adds a section to the file beside the launcher
  PlayerFileAppears,  // a player's file, with a section of its own, appears
};

// One row of the table: the state of the disk before the start, what happens while the window is
// open, and what must be read and stored. The three possible sources differ in FPS, so fps_read
// tells which was used: 60fps the defaults, 20fps the file beside, 15fps the player's file.
struct PlaceCase {
  const char* what;
  bool folder_closed;     // the launcher's folder takes no new file
  bool beside;            // a file beside the launcher (FPS=20fps)
  bool beside_read_only;  // ... that is read-only
  bool player;            // the player's file (FPS=15fps), another install's or this one's
  PlayerFolder player_folder;
  MidRun mid_run;
  const char* fps_read;  // what the window shows after its creation
  // Where the close stores (Language=polish): the file beside or the player's file; the other one
  // keeps what it held. Or the error the creation (first run) or the close reports, which names:
  const char* stored;  // "beside", "player", "" when the close fails
  const char* error;   // "", or the message's start: "beside", "player file", "player folder", or
                       // all of it: "player file is a folder"
};

// The player's file is read when it exists and the launcher's folder is closed; otherwise the file
// beside is. A store moves to the player's file when the folder is closed. A read-only file in a
// writable folder is an error and is not got round by storing elsewhere.
TEST_F(FormTest, TheSettingsFileIsTheOneBesideUnlessItsFolderTakesNoNewFile) {
  using P = PlayerFolder;
  using M = MidRun;
  const PlaceCase cases[] = {
      {"writable folder, first run", false, false, false, false, P::Creatable, M::Nothing, "60fps", "beside",
       ""},
      {"writable folder, a file beside", false, true, false, false, P::Creatable, M::Nothing, "20fps",
       "beside", ""},
      {"writable folder, a hand edit beside meanwhile", false, true, false, false, P::Creatable,
       M::HandEditBeside, "20fps", "beside", ""},
      {"writable folder, a player's file appears meanwhile", false, true, false, false, P::Creatable,
       M::PlayerFileAppears, "20fps", "beside", ""},
      {"two installs: another's player's file, the one beside writable", false, true, false, true,
       P::Creatable, M::Nothing, "20fps", "beside", ""},
      {"two installs: another's player's file, first run in a writable folder", false, false, false, true,
       P::Creatable, M::Nothing, "60fps", "beside", ""},
      {"closed folder, first run", true, false, false, false, P::Creatable, M::Nothing, "60fps", "player",
       ""},
      {"closed folder, shipped file beside", true, true, false, false, P::Creatable, M::Nothing, "20fps",
       "player", ""},
      {"closed folder, shipped read-only defaults", true, true, true, false, P::Creatable, M::Nothing,
       "20fps", "player", ""},
      {"closed folder, a player's file appears meanwhile", true, true, true, false, P::Creatable,
       M::PlayerFileAppears, "20fps", "player", ""},
      {"closed folder, the player's file present", true, true, false, true, P::Creatable, M::Nothing, "15fps",
       "player", ""},
      {"closed folder, the player's file present, nothing beside", true, false, false, true, P::Creatable,
       M::Nothing, "15fps", "player", ""},
      {"read-only file in a writable folder", false, true, true, false, P::Creatable, M::Nothing, "20fps", "",
       "beside"},
      {"read-only file in a writable folder, a player's file present", false, true, true, true, P::Creatable,
       M::Nothing, "20fps", "", "beside"},
      {"player's folder not creatable, first run", true, false, false, false, P::NotCreatable, M::Nothing,
       "60fps", "", "player folder"},
      {"player's folder not creatable, file beside", true, true, false, false, P::NotCreatable, M::Nothing,
       "20fps", "", "player folder"},
      {"player's folder closed too", true, true, false, false, P::Closed, M::Nothing, "20fps", "",
       "player file"},
      {"a folder at the player's file", true, true, false, false, P::FolderAtTheFile, M::Nothing, "20fps", "",
       "player file is a folder"},
  };
  const std::string beside_bytes = "[Settings]\r\nFPS=20fps\r\n";
  const std::string player_bytes = "[Settings]\r\nFPS=15fps\r\n";
  // A section the launcher's settings do not use, put at the start of a file. Finding it there
  // after a store shows that the store merged into the file's present content instead of replacing
  // it.
  const std::string own_section = "[Keys]\r\njump=space\r\n";
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    fake::Log case_log;
    test_support::LauncherFolder place;
    fake::FakeView case_view(case_log);
    fake::FakeHost case_host(case_log);
    fake::FakeBoxes case_boxes(case_log);
    fake::FakeDisk case_disk;
    case_host.command_line = "\"" + fake::Utf8(place.Launcher()) + "\"";
    case_host.executable_path = fake::Utf8(place.Launcher());
    case_disk.player_folder = place.PlayerFolder();
    const std::filesystem::path beside = place.Settings();
    const std::filesystem::path player = place.PlayerSettings();
    // Closing is an entry in the fake disk, whereas read-only below is set on the real file.
    if (c.folder_closed) case_disk.closed_folders.insert(place.ExeDir());
    if (c.beside) test_support::WriteBytes(fake::Utf8(beside), beside_bytes);
    if (c.beside_read_only) test_support::SetReadOnly(fake::Utf8(beside), true);
    if (c.player) {
      std::filesystem::create_directories(player.parent_path());
      test_support::WriteBytes(fake::Utf8(player), player_bytes);
    }
    // A plain file stands in the way of the player's folder, so creating that directory fails.
    if (c.player_folder == P::NotCreatable)
      test_support::WriteBytes(fake::Utf8(place.Outside() / "player"), "a file");
    if (c.player_folder == P::FolderAtTheFile) std::filesystem::create_directories(player);
    if (c.player_folder == P::Closed) {
      // The folder exists before it is closed, so the error comes from creating the file and not
      // from creating the directory.
      std::filesystem::create_directories(player.parent_path());
      case_disk.closed_folders.insert(place.PlayerFolder());
    }
    // Each message ends where the system's text begins, except for the folder at the player's
    // file, where the reason must be exactly that of EISDIR.
    const std::string expected_error =
        std::string(c.error) == "beside"        ? "Unable to create file \"" + fake::Utf8(beside) + "\": "
        : std::string(c.error) == "player file" ? "Unable to create file \"" + fake::Utf8(player) + "\": "
        : std::string(c.error) == "player folder"
            ? "Could not create directory \"" + place.PlayerFolder() + "\": "
        : std::string(c.error) == "player file is a folder"
            ? "Unable to create file \"" + fake::Utf8(player) + "\": " + std::strerror(EISDIR)
            : std::string();

    ui::TVornaForm case_form(case_view, case_host, case_boxes, case_disk);
    std::string create_error;
    try {
      case_form.FormCreate();
    } catch (const launch::LaunchError& error) {
      create_error = error.what();
    }
    // Only a first run stores at the start: where the settings file is missing.
    const bool first_run = !c.beside && !(c.player && c.folder_closed);
    // On a first run a failing place is reported at the start and again at the close. In the other
    // rows the start only reads, so it stays silent even where the close will fail.
    if (first_run && !expected_error.empty())
      EXPECT_EQ(create_error.rfind(expected_error, 0), 0u) << create_error;
    else
      EXPECT_EQ(create_error, "");
    EXPECT_EQ(case_view.values.Text(Setting::FPS), c.fps_read);
    // The start looked for the player's file once (and again as the settings file when it is one),
    // and asked the launcher's folder only where the player's file was there to choose.
    EXPECT_EQ(std::count(case_disk.looks.begin(), case_disk.looks.end(), fake::Utf8(player)),
              c.player && c.folder_closed ? 2 : 1);
    // A folder at the player's path does not count as a player's file: that row has player false,
    // and the launcher's folder is not asked about.
    EXPECT_EQ(case_disk.folder_questions.size(), c.player ? 1u : 0u);

    std::string appeared;
    if (c.mid_run == M::HandEditBeside) {
      // The file has to be writable before the test itself can write its edit.
      test_support::SetReadOnly(fake::Utf8(beside), false);
      test_support::WriteBytes(fake::Utf8(beside), own_section + beside_bytes);
    }
    if (c.mid_run == M::PlayerFileAppears) {
      // FPS and Language both differ from what the window holds. If the close stores here, the
      // window's 20fps and polish must win while the foreign section stays. If it stores beside,
      // these bytes must remain as they are.
      appeared = own_section + "[Settings]\r\nFPS=15fps\r\nLanguage=czech\r\n";
      std::filesystem::create_directories(player.parent_path());
      test_support::WriteBytes(fake::Utf8(player), appeared);
    }

    case_view.values.SetText(Setting::Language, "polish");
    ui::CloseAction action = ui::CloseAction::Free;
    std::string close_error;
    try {
      case_form.FormClose(action);
    } catch (const launch::LaunchError& error) {
      close_error = error.what();
    }
    if (expected_error.empty())
      EXPECT_EQ(close_error, "");
    else
      EXPECT_EQ(close_error.rfind(expected_error, 0), 0u) << close_error;

    const std::string stored = c.stored;
    // The branches check both files in every row: the one stored to holds the new language with
    // the FPS read at the start, and the other is unchanged or still absent.
    if (stored == "beside") {
      EXPECT_EQ(fake::ReadSettingsFile(beside).Text(Setting::Language), "polish");
      EXPECT_EQ(fake::ReadSettingsFile(beside).Text(Setting::FPS), c.fps_read);
      if (c.mid_run == M::HandEditBeside) {
        EXPECT_TRUE(test_support::ReadBytes(fake::Utf8(beside)).starts_with(own_section))
            << "the edit is kept";
      }
    } else if (c.beside) {
      EXPECT_EQ(test_support::ReadBytes(fake::Utf8(beside)), beside_bytes)
          << "the file beside is never changed";
    } else {
      EXPECT_FALSE(std::filesystem::exists(beside));
    }
    if (stored == "player") {
      EXPECT_EQ(fake::ReadSettingsFile(player).Text(Setting::Language), "polish");
      EXPECT_EQ(fake::ReadSettingsFile(player).Text(Setting::FPS), c.fps_read) << "what was read goes on";
      if (c.mid_run == M::PlayerFileAppears) {
        EXPECT_TRUE(test_support::ReadBytes(fake::Utf8(player)).starts_with(own_section))
            << "what appeared meanwhile is kept";
      }
    } else if (c.mid_run == M::PlayerFileAppears) {
      EXPECT_EQ(test_support::ReadBytes(fake::Utf8(player)), appeared);
    } else if (c.player) {
      EXPECT_EQ(test_support::ReadBytes(fake::Utf8(player)), player_bytes);
    } else if (c.player_folder == P::FolderAtTheFile) {
      EXPECT_TRUE(std::filesystem::is_directory(player));
    } else {
      EXPECT_FALSE(std::filesystem::exists(player)) << "nothing in the player's folder";
    }
  }
}

// Two installs of the game share the player's folder: one where the player may not add a file (a
// system package), one where the player may (a Steam library). Taking turns, each keeps its own
// choices: the writable one never reads or writes the player's file that the other one keeps.
TEST_F(FormTest, TwoInstallsKeepTheirOwnChoicesTakingTurns) {
  test_support::LauncherFolder closed_install("closed install");
  test_support::LauncherFolder open_install("open install");
  test_support::WriteBytes(fake::Utf8(open_install.Settings()), "[Settings]\r\nResolution=800x600\r\n");
  fake::FakeDisk shared_disk;
  // Both installs use this one disk and so the same player's folder. Only the first install's own
  // folder is closed.
  shared_disk.player_folder = closed_install.PlayerFolder();
  shared_disk.closed_folders.insert(closed_install.ExeDir());
  // One run of the launcher of `install`: what its window showed, after which it closes with `fps`.
  const auto run = [&](const test_support::LauncherFolder& install, const char* fps) {
    fake::Log run_log;
    fake::FakeView run_view(run_log);
    fake::FakeHost run_host(run_log);
    fake::FakeBoxes run_boxes(run_log);
    run_host.command_line = "\"" + fake::Utf8(install.Launcher()) + "\"";
    run_host.executable_path = fake::Utf8(install.Launcher());
    ui::TVornaForm run_form(run_view, run_host, run_boxes, shared_disk);
    run_form.FormCreate();
    // Copied before the FPS changes below, so the caller gets what the files supplied and not what
    // this run is about to store.
    const LaunchSettings shown = run_view.values;
    run_view.values.SetText(Setting::FPS, fps);
    ui::CloseAction action = ui::CloseAction::Free;
    run_form.FormClose(action);
    return shown;
  };
  const std::filesystem::path player = closed_install.PlayerSettings();

  // The closed install shows the defaults and leaves 15fps in the player's file. The open one then
  // shows its own 800x600 with the default 60fps and stores 30fps beside itself. On the second
  // turn each must find its own value again, 15fps and 30fps.
  EXPECT_EQ(run(closed_install, "15fps").Text(Setting::Resolution), "1920x1080");
  const std::string kept = test_support::ReadBytes(fake::Utf8(player));
  LaunchSettings shown = run(open_install, "30fps");
  EXPECT_EQ(shown.Text(Setting::Resolution), "800x600");
  EXPECT_EQ(shown.Text(Setting::FPS), "60fps") << "not the other install's";
  EXPECT_EQ(test_support::ReadBytes(fake::Utf8(player)), kept);
  EXPECT_EQ(run(closed_install, "20fps").Text(Setting::FPS), "15fps");
  shown = run(open_install, "30fps");
  EXPECT_EQ(shown.Text(Setting::Resolution), "800x600");
  EXPECT_EQ(shown.Text(Setting::FPS), "30fps");
  EXPECT_EQ(fake::ReadSettingsFile(player).Text(Setting::FPS), "20fps");
  EXPECT_FALSE(closed_install.HasSettings());
}

// Once a store has gone to the player's file, that file is the settings file for the rest of the
// run: the next close reads it (a hand edit there counts) and stores there, without asking beside.
TEST_F(FormTest, AfterAStoreWentToThePlayersFileEveryReadAndStoreGoesThere) {
  disk.player_folder = folder.PlayerFolder();
  disk.closed_folders.insert(folder.ExeDir());
  form.FormCreate();
  // The store at creation tries the file beside first and turns to the player's file when that is
  // refused. The fake disk records the refused attempt as well.
  EXPECT_EQ(disk.stores,
            (std::vector<std::string>{fake::Utf8(folder.Settings()), fake::Utf8(folder.PlayerSettings())}));
  EXPECT_EQ(fake::ReadSettingsFile(folder.PlayerSettings()), launch::DesignedDefaults());
  // Replaces the whole file, so the settings section is gone and the close has to add it after
  // this one.
  test_support::WriteBytes(fake::Utf8(folder.PlayerSettings()), "[Keys]\r\njump=space\r\n");
  // Drops what creation recorded, so that the lists below hold the close's accesses alone.
  disk.stores.clear();
  disk.reads.clear();
  ui::CloseAction action = ui::CloseAction::Free;
  form.FormClose(action);
  EXPECT_EQ(disk.reads, std::vector<std::string>{fake::Utf8(folder.PlayerSettings())});
  EXPECT_EQ(disk.stores, std::vector<std::string>{fake::Utf8(folder.PlayerSettings())});
  EXPECT_TRUE(
      test_support::ReadBytes(fake::Utf8(folder.PlayerSettings())).starts_with("[Keys]\r\njump=space\r\n"));
  EXPECT_FALSE(folder.HasSettings());
}

}  // namespace
