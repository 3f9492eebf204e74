/*
 * Starts a stub game through sys::StartProcess and judges the start by the report the stub writes
 * about itself: its arguments, current folder, process group, descriptors and process id. Most
 * cases put the stub into a launcher folder and call Start, which makes that folder current,
 * starts the game and waits for the report. Two cases also run the stub through Child as a
 * control, where the same check has to give the opposite answer. The last case hands over paths
 * that cannot be run and expects false with an error text.
 */
#include "system/process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "launch/arguments.h"
#include "launch/command_line.h"
#include "launch/locations.h"
#include "support/launcher_folder.h"
#include "support/product_names.h"
#include "support/temp_folder.h"
#include "system/host_services.h"
#include "system/support.h"

namespace {

using namespace test;
using Args = std::vector<std::string>;

using test_support::LauncherFolder;

// What the stub game in `folder` wrote once it ran.
stub::Report WaitForReport(const LauncherFolder& folder) {
  // If no bytes arrive, the caller gets a default Report, so the tests assert `complete` before
  // they look at the other fields.
  const std::optional<std::string> bytes = test_support::WaitForBytes(folder.GameReport());
  return bytes ? stub::ReadReport(*bytes) : stub::Report{};
}

// The launcher makes its folder the current one before it starts the game; the test's own is
// restored afterwards.
class CurrentFolder {
 public:
  // The old folder is taken in the initializer, before the body changes it. The check is an EXPECT
  // because gtest's ASSERT macros return from the function, which a constructor does not allow.
  explicit CurrentFolder(const std::string& folder) : saved_(fs::current_path()) {
    EXPECT_TRUE(sys::SetCurrentFolder(folder));
  }
  ~CurrentFolder() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

// `current` is destroyed after WaitForReport has returned, so the launcher's folder stays current
// until the report is in. A failed start is recorded but does not end the function, which then
// still waits for a report.
stub::Report Start(const LauncherFolder& folder, const std::string& command) {
  const CurrentFolder current(folder.ExeDir());
  std::string error_text;
  EXPECT_TRUE(sys::StartProcess(Utf8(folder.Game()), command, error_text)) << error_text;
  return WaitForReport(folder);
}

// The game's arguments as the game sees them: on POSIX the argv split from the command text, on
// Windows the C runtime's split of the command text it received.
Args Words(std::initializer_list<std::string> words) { return Args(words); }

// run_params and cmd_tail are the two texts given to AssembleCommandLine; `words` is what both
// together must split into, the tail's words last.
struct Example {
  const char* what;
  std::string run_params;
  std::string cmd_tail;
  Args words;  // the arguments after the program
};

const Example kExamples[] = {
    {"designed defaults", " -width 1920 -height 1080 -60fps -language english -vsync", "",
     Words({"-width", "1920", "-height", "1080", "-60fps", "-language", "english", "-vsync"})},
    {"every flag, pass-through -x",
     " -width 1920 -height 1080 -60fps -language english -windowed -vsync -editor -unlock -no_music", "-x",
     Words({"-width", "1920", "-height", "1080", "-60fps", "-language", "english", "-windowed", "-vsync",
            "-editor", "-unlock", "-no_music", "-x"})},
    {"every flag off", " -width 800 -height 600 -30fps -language german -no_post", "",
     Words({"-width", "800", "-height", "600", "-30fps", "-language", "german", "-no_post"})},
};

TEST(StartProcess, TheWorkedExamplesArriveExactlyInTheLaunchersFolder) {
  // The second name has blanks and letters beyond ASCII, so the program's path is put to the test
  // along with its arguments.
  for (const char* folder_name :
       {"Games", "My Games \xC4\x9B\xC5\xA1\xC4\x8D\xC5\x99 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD"}) {
    for (const Example& example : kExamples) {
      SCOPED_TRACE(std::string(folder_name) + ": " + example.what);
      // A new folder for each example, so that the report of an earlier run cannot be taken for
      // this one's.
      const LauncherFolder folder(folder_name);
      folder.PutGame(StubGamePath());
      const std::string command =
          launch::AssembleCommandLine(folder.ExeDir(), example.run_params, example.cmd_tail);
      const stub::Report report = Start(folder, command);
      ASSERT_TRUE(report.complete);
      // Splitting the text again would break an unquoted path at the blanks of the second folder
      // name, so here the text itself is compared instead of argv.
      if (GameReceivesCommandText()) {
        EXPECT_EQ(report.command_line, command);
      } else {
        Args expected{Utf8(folder.Game())};
        expected.insert(expected.end(), example.words.begin(), example.words.end());
        EXPECT_EQ(report.argv, expected);
      }
      // Compares the folders themselves and not their spelling, so a path that leads through a
      // symbolic link still matches.
      EXPECT_TRUE(fs::equivalent(Path(report.cwd), folder.Path())) << report.cwd;
    }
  }
}

TEST(StartProcess, PassThroughArgumentsReachTheGameUnchanged) {
  // Words that are hard to quote: empty, only blanks, tabs, quotes, and backslashes before a quote
  // or at the end. By the C runtime's rules `trailing blank\` needs its backslash doubled inside
  // quotes, or it would escape the closing quote and run into the next word.
  const Args adversarial = {
      "",
      " ",
      "two  blanks",
      "\t",
      "tab\tinside",
      "\"",
      "say \"hi\"",
      "\\",
      "trailing\\",
      "trailing blank\\",
      "a\\\"b",
      "a\\\\\"b",
      "C:\\Program Files\\",
      "--opt=\"v a l\"",
      "\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88",
      "\xE6\x97\xA5\xE6\x9C\xAC\"\xE8\xAA\x9E\\",
  };
  // The launcher's own command line as a shell or Explorer writes it; its tail is passed on.
  Args launcher{"launcher"};
  launcher.insert(launcher.end(), adversarial.begin(), adversarial.end());
  // The words are joined into one text and the program's word is cut off again, so the tail must
  // carry the rest through quoting and splitting without loss.
  const std::string cmd_tail = launch::GetCmdLineTail(launch::JoinCommandLine(launcher));

  // No blank in the folder, so that on Windows the C runtime's split finds the unquoted path whole.
  const LauncherFolder folder("Hry\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD");
  folder.PutGame(StubGamePath());
  const std::string params = " -width 1920 -height 1080 -60fps -language english -vsync";
  const std::string command = launch::AssembleCommandLine(folder.ExeDir(), params, cmd_tail);
  const stub::Report report = Start(folder, command);
  ASSERT_TRUE(report.complete);
  Args expected{Utf8(folder.Game()), "-width",  "1920",  "-height", "1080", "-60fps",
                "-language",         "english", "-vsync"};
  expected.insert(expected.end(), adversarial.begin(), adversarial.end());
  // Unlike in the worked examples, argv is compared whether or not the game receives the command
  // text.
  EXPECT_EQ(report.argv, expected);
  if (GameReceivesCommandText()) {
    EXPECT_EQ(report.command_line, command);
  }
}

TEST(StartProcess, TheGameLeadsAProcessGroupOfItsOwn) {
  const LauncherFolder folder("Games");
  folder.PutGame(StubGamePath());
  const stub::Report report = Start(folder, Utf8(folder.Game()) + " -x");
  ASSERT_TRUE(report.complete);
  EXPECT_TRUE(LeadsItsOwnGroup(report));

  // Control: a program started the plain way stays in the starter's group.
  const LauncherFolder plain("Plain");
  plain.PutGame(StubGamePath());
  Child child(plain.Game(), {"-x"});
  EXPECT_EQ(child.Wait(), 0);
  const stub::Report plain_report = WaitForReport(plain);
  ASSERT_TRUE(plain_report.complete);
  // A check that answered true for every report would pass the first half; this half shows that it
  // can also answer false.
  EXPECT_FALSE(LeadsItsOwnGroup(plain_report));
}

TEST(StartProcess, TheGameInheritsNoDescriptorOrHandle) {
  // Made before both starts and alive until the test ends, so it is there to be inherited each
  // time.
  const InheritableObject object;
  const LauncherFolder folder("Games");
  folder.PutGame(StubGamePath());
  const stub::Report report = Start(folder, Utf8(folder.Game()));
  ASSERT_TRUE(report.complete);
  EXPECT_FALSE(object.SeenBy(report));
  // 0, 1 and 2 are the standard streams and may reach the game; a report that lists no descriptors
  // passes.
  for (int fd : report.fds) EXPECT_LE(fd, 2) << "descriptor " << fd << " reached the game";

  // Control: the same object reaches a program started the plain way.
  const LauncherFolder plain("Plain");
  plain.PutGame(StubGamePath());
  Child child(plain.Game(), {});
  EXPECT_EQ(child.Wait(), 0);
  const stub::Report plain_report = WaitForReport(plain);
  ASSERT_TRUE(plain_report.complete);
  EXPECT_TRUE(object.SeenBy(plain_report));
}

TEST(StartProcess, TheEndedGameLeavesNoZombieBehind) {
  const LauncherFolder folder("Games");
  folder.PutGame(StubGamePath());
  const stub::Report report = Start(folder, Utf8(folder.Game()));
  ASSERT_TRUE(report.complete);
  // The report may arrive while the game is still running, hence the wait. On POSIX an ended child
  // keeps its process id until it is reaped.
  EXPECT_TRUE(WaitUntilGone(report.pid));
}

TEST(StartProcess, AProgramThatCannotBeStartedAnswersFalseWithTheSystemsText) {
  const test_support::TempFolder root;
  const fs::path text_file = root.FsPath() / test_support::kGame;
  // The temporary stream closes at the end of this statement, so the text is written and no writer
  // is left open when the start is tried.
  std::ofstream(text_file) << "not a program\n";
  // With the execute bits set, the start is not refused for the file's mode but has to fail on its
  // content.
  fs::permissions(text_file, fs::perms::owner_all, fs::perm_options::add);
  const fs::path folder = root.FsPath() / "folder.exe";
  fs::create_directory(folder);
  for (const fs::path& path : {text_file, folder, root.FsPath() / "missing.exe"}) {
    // A fresh string for each path, so that text left by the one before cannot satisfy the check.
    std::string error_text;
    EXPECT_FALSE(sys::StartProcess(Utf8(path), Utf8(path) + " -x", error_text)) << Utf8(path);
    EXPECT_FALSE(error_text.empty()) << Utf8(path);
  }
}

}  // namespace
