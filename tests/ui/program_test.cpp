/*
 * Runs the launcher's whole program against a fake toolkit, host and disk, and checks what the
 * user would see, what is started and what is stored. A scene queues the user's actions first and
 * then makes one blocking run, whose event loop carries them out in turn. The toolkit and the host
 * write to one shared log, so the order of their calls can be compared across both, while the
 * settings are real files in the scene's own folder. The later tests cover events that arrive
 * twice or while a box is open, errors answered with Abort, and errors that escape the run to the
 * program's entry.
 */
#include "ui/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "support/product_names.h"
#include "ui/fakes.h"

namespace {

using launch::LaunchSettings;
using launch::Setting;
namespace fs = std::filesystem;

// Only the very last character decides: a message that ends in a full stop gets no second one, so
// "Wait..." stays as it is. A trailing blank hides nothing and is not trimmed, which gives "blank.
// ." in the last case. An empty message gets no full stop at all, just the two lines.
TEST(ErrorReportText, AddsAFullStopAndTheTwoLinesAboutOkAndAbort) {
  struct Case {
    const char* message;
    const char* text;
  };
  const Case cases[] = {
      {"List index (1) out of bounds",
       "List index (1) out of bounds.\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to "
       "kill the "
       "program."},
      {"Stream write error.",
       "Stream write error.\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the "
       "program."},
      {"Wait...",
       "Wait...\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the program."},
      {"", "\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the program."},
      {"Ends in a blank. ",
       "Ends in a blank. .\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the "
       "program."},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::ErrorReportText(c.message), c.text) << c.message;
}

// The report for a resolution whose second part is missing, as in "1920". The tests compare the
// whole text, so a change to the wording of ErrorReportText shows up here too.
const std::string kListIndex1Report =
    "List index (1) out of bounds.\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to "
    "kill the "
    "program.";
// The report for an empty resolution, where not even the first part exists.
const std::string kListIndex0Report =
    "List index (0) out of bounds.\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to "
    "kill the "
    "program.";

// A launcher in its folder with a fake toolkit and a fake host.
struct Scene {
  // The log is declared before the toolkit and the host, and members are built in the order of
  // declaration, so it exists when both take it. Keep that order. The command line holds the
  // launcher's path in quotes, the executable path the same path without them.
  Scene() : toolkit(log), host(log) {
    host.command_line = "\"" + fake::Utf8(folder.Launcher()) + "\"";
    host.executable_path = fake::Utf8(folder.Launcher());
  }

  // Returns only when the run is over, so whatever the user is to do must be queued before this
  // call.
  int RunLauncher() { return ui::RunProgram(toolkit, host, disk); }

  // What the user does while the event loop runs.
  void Then(std::function<void()> action) { toolkit.Then(std::move(action)); }
  // The action looks up toolkit.events when it runs, not when it is queued, so a close can be
  // queued before the program has created its window.
  void UserCloses() {
    Then([this] { toolkit.events->CloseRequested(); });
  }
  void UserLaunches() {
    Then([this] { toolkit.events->LaunchClicked(); });
  }

  // Writes the file directly, before the run, so the program finds it as if an earlier run had
  // left it.
  void Store(const LaunchSettings& values) { fake::WriteSettingsFile(folder.Settings(), values); }
  LaunchSettings Stored() { return fake::ReadSettingsFile(folder.Settings()); }
  // The designed defaults with two changes. Passing "1920" gives an autostart that fails on its
  // resolution before a game is started.
  LaunchSettings WithAutostart(const char* resolution = "1920x1080") {
    LaunchSettings s = launch::DesignedDefaults();
    s.SetFlag(Setting::Autostart, true);
    s.SetText(Setting::Resolution, resolution);
    return s;
  }

  // Where `entry` stands in the log; the log's size when it is not there.
  std::size_t At(const std::string& entry) const {
    // Finds the first occurrence. As a missing entry counts as later than any logged one,
    // EXPECT_LT(At(a), At(b)) also proves that a was logged, but says nothing of whether b was.
    // Chains such as Visible before Run before Quit therefore prove all but their last entry.
    return static_cast<std::size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
  }
  bool Logged(const std::string& entry) const { return At(entry) < log.size(); }

  fake::Log log;
  test_support::LauncherFolder folder;
  fake::FakeToolkit toolkit;
  fake::FakeHost host;
  fake::FakeDisk disk;
};

// Each test gets a new scene with its own folder and log, and uses the scene's members as its own.
class ProgramTest : public testing::Test, protected Scene {};

// The log must equal the single beep, so a window created or a folder changed before the instance
// check would fail here, as would a settings file.
TEST_F(ProgramTest, ASecondLauncherBeepsAndEndsBeforeAnythingElse) {
  host.first_instance = false;
  EXPECT_EQ(RunLauncher(), 0);
  EXPECT_EQ(host.instance_names, std::vector<std::string>{test_support::kInstance});
  EXPECT_EQ(log, fake::Log{"Beep"});
  EXPECT_FALSE(folder.HasSettings());
}

TEST_F(ProgramTest, OpenThenCloseCreatesShowsStoresAndEnds) {
  // Changes the control's value in the open window. The file can only hold it afterwards if the
  // close reads the values back from the view.
  Then([this] { toolkit.view.values.SetFlag(Setting::Windowed, true); });
  UserCloses();
  EXPECT_EQ(RunLauncher(), 0);
  EXPECT_EQ(host.instance_names, std::vector<std::string>{test_support::kInstance});
  // FormCreate runs between the window's creation and its showing.
  EXPECT_LT(At("Start"), At("CreateWindow"));
  EXPECT_LT(At("CreateWindow"), At("SetCurrentFolder " + folder.ExeDir()));
  EXPECT_LT(At("SetCurrentFolder " + folder.ExeDir()), At("Showing"));
  EXPECT_LT(At("Showing"), At("Visible"));
  EXPECT_LT(At("Visible"), At("Run"));
  EXPECT_LT(At("Run"), At("Quit"));
  EXPECT_TRUE(Logged("RunEnded"));
  EXPECT_TRUE(toolkit.reports.empty());
  EXPECT_TRUE(Stored().Flag(Setting::Windowed));
}

// A launch closes the window itself: no close is queued, so the end of the loop and the stored
// language both come from the click.
TEST_F(ProgramTest, LaunchStartsTheGameStoresTheSettingsAndEnds) {
  folder.PutGameBytes();
  Then([this] { toolkit.view.values.SetText(Setting::Language, "french"); });
  UserLaunches();
  toolkit.LoopHasEndedHere("the loop went on after the launch");
  EXPECT_EQ(RunLauncher(), 0);
  ASSERT_EQ(host.starts.size(), 1u);
  // The game starts first and the close that stores the settings follows, so a failed start can
  // still leave the file alone.
  EXPECT_LT(At("StartProcess"), At("Close"));
  EXPECT_LT(At("Close"), At("Quit"));
  EXPECT_EQ(Stored().Text(Setting::Language), "french");
}

TEST_F(ProgramTest, AutostartLaunchesAndEndsBeforeTheWindowIsVisible) {
  folder.PutGameBytes();
  Store(WithAutostart());
  toolkit.LoopHasEndedHere("the loop waited for input");
  EXPECT_EQ(RunLauncher(), 0);
  ASSERT_EQ(host.starts.size(), 1u);
  EXPECT_LT(At("Showing"), At("StartProcess"));
  // The quit is asked for while the window is being shown, before the loop has begun. Showing
  // still completes and the loop is still entered, so the request must hold until then.
  EXPECT_LT(At("Quit"), At("Visible"));
  EXPECT_LT(At("Visible"), At("Run"));
  EXPECT_EQ(Stored(), WithAutostart());
}

// The skip applies to this run alone: the window opens and nothing starts, yet the close writes
// the flag back as it was read.
TEST_F(ProgramTest, AutostartSkippedForThisRunOpensTheWindowAndKeepsAutostart) {
  folder.PutGameBytes();
  Store(WithAutostart());
  host.skip_autostart = true;
  UserCloses();
  EXPECT_EQ(RunLauncher(), 0);
  EXPECT_TRUE(host.starts.empty());
  EXPECT_LT(At("Visible"), At("Quit"));
  EXPECT_TRUE(Stored().Flag(Setting::Autostart));
}

// The game's file is never put in the folder. The box comes up while the window is still invisible
// and disabled; afterwards the window is enabled, becomes visible and waits for the user's close.
TEST_F(ProgramTest, AutostartWithTheGameMissingShowsTheBoxBeforeTheWindow) {
  Store(WithAutostart());
  UserCloses();
  EXPECT_EQ(RunLauncher(), 0);
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_EQ(toolkit.boxes[0].text, test_support::kGameMissing);
  EXPECT_EQ(toolkit.boxes[0].caption, test_support::kCaption);
  EXPECT_FALSE(toolkit.boxes[0].window_visible);
  EXPECT_FALSE(toolkit.boxes[0].window_enabled);
  EXPECT_TRUE(toolkit.view.enabled);
  EXPECT_TRUE(toolkit.view.values.Flag(Setting::Autostart));
  EXPECT_LT(At("Visible"), At("Quit"));
}

TEST_F(ProgramTest, AutostartWithABadResolutionIsReportedAndTheWindowStaysOpen) {
  folder.PutGameBytes();
  Store(WithAutostart("1920"));
  UserCloses();
  EXPECT_EQ(RunLauncher(), 0);
  // "1920" has a first part, index 0, but no second, so the error names index 1. It is raised
  // before the process would be started, which is why no start is recorded.
  EXPECT_EQ(toolkit.reports, std::vector<std::string>{kListIndex1Report});
  EXPECT_LT(At("Report"), At("Visible"));
  EXPECT_LT(At("Visible"), At("Quit"));
  EXPECT_TRUE(host.starts.empty());
}

TEST_F(ProgramTest, LaunchWithAnEmptyResolutionIsReportedAndTheWindowStaysOpen) {
  folder.PutGameBytes();
  Then([this] { toolkit.view.values.SetText(Setting::Resolution, ""); });
  UserLaunches();
  // Looks at the window between the failed launch and the close, since after the close quit would
  // be true either way.
  Then([this] {
    EXPECT_FALSE(toolkit.quit);
    EXPECT_TRUE(toolkit.view.enabled);
  });
  UserCloses();
  EXPECT_EQ(RunLauncher(), 0);
  EXPECT_EQ(toolkit.reports, std::vector<std::string>{kListIndex0Report});
  EXPECT_TRUE(host.starts.empty());
  EXPECT_TRUE(toolkit.quit);
}

TEST_F(ProgramTest, AGameThatCannotBeStartedLeavesTheWindowOpenAndNothingStored) {
  folder.PutGameBytes();
  host.start_succeeds = false;
  std::string before;
  // The bytes are taken inside the loop, when the first run's file has already been created. The
  // flag changed here would alter them if the failed launch stored anything.
  Then([&] {
    before = folder.SettingsBytes();
    toolkit.view.values.SetFlag(Setting::DevMode, true);
  });
  UserLaunches();
  Then([&] {
    EXPECT_FALSE(toolkit.quit);
    EXPECT_EQ(folder.SettingsBytes(), before);
  });
  // No close is queued, so the run comes back without the loop having been told to quit, and quit
  // is still false below.
  EXPECT_EQ(RunLauncher(), 0);
  ASSERT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_EQ(toolkit.boxes[0].text,
            "Unable to start \"" + fake::Utf8(folder.Game()) + "\": Exec format error");
  EXPECT_FALSE(toolkit.boxes[0].window_enabled);
  EXPECT_TRUE(toolkit.view.enabled);
  EXPECT_FALSE(toolkit.quit);
}

TEST_F(ProgramTest, ACloseWhoseStoreFailsIsAbandonedAndLaterClosesTryAgain) {
  // Blocked only once the loop runs, so the file's creation at the start succeeds and the two
  // reports come from the two closes alone.
  Then([this] { folder.BlockSettings(); });
  UserCloses();
  Then([this] { EXPECT_FALSE(toolkit.quit) << "the first close was abandoned"; });
  UserCloses();
  Then([this] {
    EXPECT_FALSE(toolkit.quit) << "the second close was abandoned";
    folder.UnblockSettings();
  });
  UserCloses();
  EXPECT_EQ(RunLauncher(), 0);
  ASSERT_EQ(toolkit.reports.size(), 2u);
  // A search from position 0 that must match there tests the beginning of the report only. The
  // reason after the colon comes from the system and is left open.
  for (const std::string& report : toolkit.reports)
    EXPECT_EQ(report.rfind("Unable to create file \"" + fake::Utf8(folder.Settings()) + "\": ", 0), 0u)
        << report;
  EXPECT_TRUE(toolkit.quit);
  EXPECT_TRUE(folder.HasSettings());
}

TEST_F(ProgramTest, ALaunchWhoseStoreFailsLeavesTheLauncherOpenBesideTheGame) {
  folder.PutGameBytes();
  Then([this] { folder.BlockSettings(); });
  UserLaunches();
  // The game is already running when the store fails, so the launcher must stay open for another
  // close but must not offer a second launch.
  Then([this] {
    EXPECT_EQ(host.starts.size(), 1u);
    EXPECT_EQ(toolkit.reports.size(), 1u);
    EXPECT_FALSE(toolkit.quit);
    // Open for closing again, but one game is all a launcher starts.
    EXPECT_TRUE(toolkit.view.enabled);
    EXPECT_FALSE(toolkit.view.launch_enabled);
    folder.UnblockSettings();
  });
  UserCloses();
  EXPECT_EQ(RunLauncher(), 0);
  EXPECT_TRUE(toolkit.quit);
  // The window took no input from the game's start until the failed close was over.
  EXPECT_LT(At("StartProcess"), At("Disable"));
  EXPECT_LT(At("Disable"), At("Close"));
  EXPECT_LT(At("Report"), At("Enable"));
}

// Each turn is what one pass of the event loop delivers: a bounced click, a key's repeat or a close
// that waited behind the first event reaches the window in the same turn, even after a close has
// told the loop to end (its last pass handles what is waiting). Later turns run only while the
// loop runs. The stores are counted after every event.
TEST(OneLaunchOneGame, EveryEventHappensOnceWhateverFollowsIt) {
  // The last three fields are totals for the whole run: games started, successful stores, and
  // whether the loop was told to end.
  struct Case {
    const char* what;
    bool game;
    std::vector<std::string> turns;  // events: launch, close, game (put it), block / unblock (stores)
    std::size_t starts;
    int stores;
    bool ended;
  };
  const Case cases[] = {
      {"Launch", true, {"launch"}, 1, 1, true},
      {"Launch twice in one turn", true, {"launch launch"}, 1, 1, true},
      {"Launch three times in one turn", true, {"launch launch launch"}, 1, 1, true},
      {"Launch, its close fails, Launch in a later turn",
       true,
       {"block launch", "unblock launch", "close"},
       1,
       1,
       true},
      {"missing game, then Launch again", false, {"launch", "game launch"}, 1, 1, true},
      {"missing game, then close", false, {"launch close"}, 0, 1, true},
      {"Launch then close in one turn", true, {"launch close"}, 1, 1, true},
      {"close then Launch in one turn", true, {"close launch"}, 0, 1, true},
      {"close twice in one turn", true, {"close close"}, 0, 1, true},
      {"a failed close, then close twice in one turn",
       true,
       {"block close", "unblock close close"},
       0,
       1,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A scene for each case, as a fixture would be shared by all of them and carry files and log
    // entries over.
    Scene t;
    if (c.game) t.folder.PutGameBytes();
    t.Store(launch::DesignedDefaults());  // so that only the events store
    const fs::path settings = t.folder.Settings();
    int stores = 0;
    // Removes the file after counting it, so that the next store has to create it again and is
    // seen as a new one. A file that was merely rewritten could not be told from an untouched one.
    const auto count_store = [&] {
      if (!fs::is_regular_file(settings)) return;
      ++stores;
      fs::remove(settings);
    };
    t.Then([&] { fs::remove(settings); });  // FormCreate has read it
    for (const std::string& turn : c.turns) {
      // Counting after each word, not each turn, keeps two stores in one turn apart: "close close"
      // would give 2 if the second close stored again, and 1 is expected.
      t.Then([&t, &count_store, turn] {
        std::istringstream events(turn);
        for (std::string event; events >> event;) {
          if (event == "launch") t.toolkit.events->LaunchClicked();
          if (event == "close") t.toolkit.events->CloseRequested();
          if (event == "game") t.folder.PutGameBytes();
          if (event == "block") t.folder.BlockSettings();
          if (event == "unblock") t.folder.UnblockSettings();
          count_store();
        }
      });
    }
    EXPECT_EQ(t.RunLauncher(), 0);
    EXPECT_EQ(t.host.starts.size(), c.starts);
    EXPECT_EQ(stores, c.stores);
    EXPECT_EQ(t.toolkit.quit, c.ended);
    // Exactly one, so a repeated launch or close in the last turn must not ask the loop to end
    // again.
    EXPECT_EQ(std::count(t.log.begin(), t.log.end(), "Quit"), 1);
  }
}

// The boxes' own loops deliver input too; the window is disabled meanwhile, but a click that was
// already waiting for the button reaches it there.
TEST_F(ProgramTest, ALaunchInsideTheMissingGameBoxOpensNoSecondBox) {
  // Clicks Launch while the missing game's box is still open. Without a guard against a launch
  // within a launch this would open a second box.
  toolkit.while_box_open = [this] { toolkit.events->LaunchClicked(); };
  UserLaunches();
  UserCloses();
  EXPECT_EQ(RunLauncher(), 0);
  EXPECT_EQ(toolkit.boxes.size(), 1u);
  EXPECT_TRUE(toolkit.view.enabled);
  EXPECT_TRUE(toolkit.quit);
}

TEST_F(ProgramTest, ACloseInsideTheCloseReportIsNotASecondClose) {
  Then([this] { folder.BlockSettings(); });
  // The second close arrives while the first is still reporting its failure. It must be ignored:
  // if it tried to store, it would fail as well, and an error during an open report ends the
  // program, as a later test shows.
  toolkit.while_report_open = [this] { toolkit.events->CloseRequested(); };
  UserCloses();
  Then([this] {
    EXPECT_FALSE(toolkit.quit);
    folder.UnblockSettings();
  });
  UserCloses();
  EXPECT_EQ(RunLauncher(), 0);
  EXPECT_EQ(toolkit.reports.size(), 1u);
  EXPECT_FALSE(Logged("ExitNow"));
  EXPECT_TRUE(toolkit.quit);
  EXPECT_TRUE(folder.HasSettings());
}

TEST_F(ProgramTest, AFirstRunWhoseFileCannotBeCreatedShowsTheDefaultsAndEveryCloseReports) {
  // Blocked before the run, so already the creation of the file fails. That report comes before
  // the window is shown, and the run goes on with the defaults.
  folder.BlockSettings();
  Then([this] {
    EXPECT_EQ(toolkit.view.values, launch::DesignedDefaults());
    EXPECT_FALSE(toolkit.view.values.Flag(Setting::Autostart));
  });
  UserCloses();
  UserCloses();
  Then([this] { folder.UnblockSettings(); });
  UserCloses();
  EXPECT_EQ(RunLauncher(), 0);
  EXPECT_EQ(toolkit.reports.size(), 3u) << "creation, then two closes";
  EXPECT_LT(At("Report"), At("Showing"));
  EXPECT_TRUE(toolkit.quit);
}

// Abort ends the process at once from whichever handler raised: nothing after it runs, FormClose
// included, so nothing is stored.
TEST_F(ProgramTest, AbortEndsTheProgramAtOnceFromEveryHandler) {
  struct Case {
    const char* handler;
    std::function<void(Scene&)> arrange;
  };
  // Each case is named after the handler that raises, and arranges the one error that reaches the
  // report there.
  const Case cases[] = {
      {"FormCreate", [](Scene& t) { t.folder.BlockSettings(); }},
      {"FormShow",
       [](Scene& t) {
         t.folder.PutGameBytes();
         t.Store(t.WithAutostart("1920"));
       }},
      {"Button1Click",
       [](Scene& t) {
         t.folder.PutGameBytes();
         t.Store(launch::DesignedDefaults());
         // Windowed is changed beside the bad resolution so that a store after Abort would be
         // noticed: the file would no longer match the bytes taken before the run.
         t.Then([&t] {
           t.toolkit.view.values.SetFlag(Setting::Windowed, true);
           t.toolkit.view.values.SetText(Setting::Resolution, "");
         });
         t.UserLaunches();
       }},
      {"FormClose",
       [](Scene& t) {
         t.Then([&t] { t.folder.BlockSettings(); });
         t.UserCloses();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    Scene t;
    c.arrange(t);
    t.toolkit.LoopHasEndedHere("the program went on after Abort");
    t.toolkit.answers.push_back(ui::ReportAnswer::Abort);
    // Taken after the arrangement but before the run. Where no file exists yet this is empty, and
    // the comparison below is made only if one exists at the end.
    const std::string before = t.folder.HasSettings() ? t.folder.SettingsBytes() : "";
    // The fake host's exit leaves the run as an exception, so control comes back to the test, and
    // ExitNow as the last entry shows that nothing was logged after it.
    EXPECT_THROW(t.RunLauncher(), fake::ProcessEnded);
    EXPECT_EQ(t.toolkit.reports.size(), 1u);
    EXPECT_EQ(t.log.back(), "ExitNow");
    EXPECT_FALSE(t.Logged("Quit"));
    EXPECT_TRUE(t.host.starts.empty());
    if (t.folder.HasSettings()) {
      EXPECT_EQ(t.folder.SettingsBytes(), before);
    }
  }
}

TEST_F(ProgramTest, AnErrorWhileAReportIsOpenEndsTheProgramWithoutASecondReport) {
  folder.PutGameBytes();
  Then([this] { toolkit.view.values.SetText(Setting::Resolution, ""); });
  UserLaunches();
  // The report is about the launch, and the close inside it fails on the blocked file. Unlike a
  // close within a close it is not ignored, so its error meets an open report: the program ends
  // and only the first report is ever shown.
  toolkit.while_report_open = [this] {
    folder.BlockSettings();
    toolkit.events->CloseRequested();
  };
  EXPECT_THROW(RunLauncher(), fake::ProcessEnded);
  EXPECT_EQ(toolkit.reports, std::vector<std::string>{kListIndex0Report});
  EXPECT_EQ(log.back(), "ExitNow");
}

// What the program's entry does with an error that leaves the run: where it fails, what it raises,
// and whether the toolkit's own box can still be shown.
TEST(RunMain, AnErrorThatLeavesTheRunEndsItWithExitCodeZeroAndItsMessage) {
  // The stages in the order a run reaches them. Before the first has succeeded there is no toolkit
  // to show a box.
  enum class FailsIn { MakingTheToolkit, CreatingTheWindow, TheEventLoop, Nothing };
  struct Case {
    const char* name;
    FailsIn fails_in;
    bool raises_std_exception;
    bool box_fails;
    const char* box;           // the text of the toolkit's box shown at the end; nullptr: none
    const char* error_stream;  // what the standard error stream gets
  };
  // The message goes to the toolkit's box if there is one, and to the error stream, after
  // "launcher: ", if there is no toolkit or its box fails. It never goes to both.
  const Case cases[] = {
      {"no toolkit", FailsIn::MakingTheToolkit, true, false, nullptr, "launcher: the toolkit is missing\n"},
      {"no window", FailsIn::CreatingTheWindow, true, false, "the toolkit is missing", ""},
      {"the loop", FailsIn::TheEventLoop, true, false, "the toolkit is missing", ""},
      {"not a std::exception", FailsIn::TheEventLoop, false, false, "unknown error", ""},
      {"the box fails too", FailsIn::CreatingTheWindow, true, true, nullptr,
       "launcher: the toolkit is missing\n"},
      {"a whole run", FailsIn::Nothing, true, false, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto raise = [&c] {
      if (c.raises_std_exception) throw std::runtime_error("the toolkit is missing");
      // Not derived from std::exception and so without a message, which is why the box then says
      // "unknown error".
      throw 7;
    };
    // The fake toolkit, failing where the case says.
    class FailingToolkit : public fake::FakeToolkit {
     public:
      FailingToolkit(fake::Log& log, const Case& c, std::function<void()> raise,
                     std::vector<std::string>& shown)
          : FakeToolkit(log), case_(c), raise_(std::move(raise)), shown_(shown) {}
      ui::View& CreateWindow(ui::WindowEvents& window_events) override {
        // Raises before the base class has created anything, so the run fails with a toolkit but
        // no window.
        if (case_.fails_in == FailsIn::CreatingTheWindow) raise_();
        return FakeToolkit::CreateWindow(window_events);
      }
      void Run() override {
        if (case_.fails_in == FailsIn::TheEventLoop) raise_();
        FakeToolkit::Run();
      }
      void ShowErrorBox(const std::string& text, const std::string& caption) override {
        if (case_.box_fails) throw std::runtime_error("no box either");
        // Records the box in place of the base class's own handling, with the caption in front so
        // that one string checks both.
        shown_.push_back(caption + ": " + text);
      }

     private:
      const Case& case_;
      std::function<void()> raise_;
      std::vector<std::string>& shown_;  // outlives the toolkit, which goes with the run
    };
    fake::Log log;
    test_support::LauncherFolder folder;
    fake::FakeHost host(log);
    host.command_line = "\"" + fake::Utf8(folder.Launcher()) + "\"";
    host.executable_path = fake::Utf8(folder.Launcher());
    fake::FakeDisk disk;
    std::vector<std::string> shown;

    // Capturing covers just the run. It ends before the expectations, so their own output cannot
    // get into the compared text.
    testing::internal::CaptureStderr();
    // RunMain calls this function to make the toolkit, so an error raised while making it is
    // handled like one from the run.
    const int exit_code = ui::RunMain(host, disk, [&]() -> std::unique_ptr<ui::Toolkit> {
      if (c.fails_in == FailsIn::MakingTheToolkit) raise();
      // The close queued below keeps a plain pointer, because ownership leaves with the return.
      // That pointer is used only from the loop, while the run still owns the toolkit.
      auto made = std::make_unique<FailingToolkit>(log, c, raise, shown);
      // A whole run: the user closes the window. A run that fails first never gets that far.
      if (c.fails_in == FailsIn::Nothing)
        made->Then([made = made.get()] { made->events->CloseRequested(); });
      else
        made->LoopHasEndedHere("the run went on past its error");
      return made;
    });
    const std::string error_stream = testing::internal::GetCapturedStderr();

    // Zero for failed runs as well as for the whole one: the error shows in the box or the stream,
    // not in the exit code.
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(error_stream, c.error_stream);
    if (c.box)
      EXPECT_EQ(shown, std::vector<std::string>{test_support::kTitle + ": " + c.box});
    else
      EXPECT_TRUE(shown.empty());
  }
}

}  // namespace
