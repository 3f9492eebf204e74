/*
 * Checks what the launcher asks of its host: its command line and path, the current folder, the
 * immediate exit, the environment and the start of a game. What concerns a whole process is tried
 * in a child, the service helper, which gets a command word and answers through a file in the
 * test's folder or its exit code. The other tests call the sys functions in the test process
 * itself, so they put its current folder back and clear the variables they set.
 */
#include "system/host_services.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "launch/arguments.h"
#include "support/product_names.h"
#include "support/temp_folder.h"
#include "system/process.h"
#include "system/support.h"

namespace {

using namespace test;

// The two lines of the helper's answer file, in the order in which it writes them.
struct Self {
  std::string command_line;
  std::string executable_path;
};

// What the service helper at `program` reports of itself when started with `arguments` after
// "self OUT".
Self AskSelf(const fs::path& program, const fs::path& out, const std::vector<std::string>& extra) {
  std::vector<std::string> arguments{"self", Utf8(out)};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  Child child(program, arguments);
  // The file is read only after the helper has ended, so that it is complete. EXPECT is used
  // because ASSERT cannot leave a function that returns a value.
  EXPECT_EQ(child.Wait(), 0);
  std::istringstream lines(ReadWhole(out));
  Self self;
  std::getline(lines, self.command_line);
  std::getline(lines, self.executable_path);
  return self;
}

TEST(HostServices, TheCommandLineIsTheRawTextAndThePathTheWholePath) {
  const test_support::TempFolder folder;
  // The last one is longer than any one read of the command line takes.
  const std::vector<std::string> extra = {"-x",
                                          "",
                                          "a b",
                                          "say \"hi\"",
                                          "back\\",
                                          "\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD",
                                          std::string(10000, 'w')};
  const fs::path out = folder.FsPath() / "self.txt";
  const Self self = AskSelf(ServiceHelperPath(), out, extra);
  // Windows: the starter wrote exactly this text; POSIX: the argv joined by the same rules.
  std::vector<std::string> argv{Utf8(ServiceHelperPath()), "self", Utf8(out)};
  argv.insert(argv.end(), extra.begin(), extra.end());
  EXPECT_EQ(self.command_line, launch::JoinCommandLine(argv));
  // Asks whether both name the same file, since the system may spell the path differently from the
  // test.
  EXPECT_TRUE(fs::equivalent(Path(self.executable_path), ServiceHelperPath())) << self.executable_path;
}

// Longer than the 255 characters that an old-style path query keeps, short enough for Windows to
// start a program there at all.
TEST(HostServices, TheExecutablePathIsNotCutAfter255Characters) {
  const test_support::TempFolder folder;
  const std::string file_name = Utf8(ServiceHelperPath().filename());
  // Fills the path up to 258 bytes: with 40 for the folder and its separator and 20 for the file
  // name, 258 - 40 - 1 - 20 gives 197 letters. The folder's name holds a two-byte character, so
  // that is at most 257 characters, still above 255.
  const std::size_t padding = 258 - Utf8(folder.FsPath() / "").size() - 1 - file_name.size();
  const fs::path deep = folder.FsPath() / std::string(padding, 'p');
  fs::create_directories(deep);
  const fs::path program = deep / file_name;
  fs::copy_file(ServiceHelperPath(), program);
  ASSERT_EQ(Utf8(program).size(), 258u);
  const Self self = AskSelf(program, folder.FsPath() / "self.txt", {});
  EXPECT_EQ(self.executable_path, Utf8(program));
}

TEST(HostServices, SetCurrentFolderRefusesEmptyAndMissingFolders) {
  const test_support::TempFolder folder;
  const fs::path saved = fs::current_path();
  EXPECT_FALSE(sys::SetCurrentFolder(""));
  EXPECT_EQ(fs::current_path(), saved);
  EXPECT_FALSE(sys::SetCurrentFolder(Utf8(folder.FsPath() / "missing")));
  EXPECT_EQ(fs::current_path(), saved);
  const fs::path target = folder.FsPath() / "Hry \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD";
  fs::create_directory(target);
  // Joining "" adds a final separator, which must be accepted too.
  EXPECT_TRUE(sys::SetCurrentFolder(Utf8(target / "")));
  EXPECT_TRUE(fs::equivalent(fs::current_path(), target));
  // Restored before `folder` is destroyed, because Windows does not remove a folder that is a
  // process's current one.
  fs::current_path(saved);
}

TEST(HostServices, ExitNowEndsWithCodeZeroAndRunsNoExitRoutine) {
  const test_support::TempFolder folder;
  const fs::path normal_marker = folder.FsPath() / "normal";
  Child normal(ServiceHelperPath(), {"exit", Utf8(normal_marker)});
  // The normal end uses a code other than 0, so the two ways of ending cannot be mistaken for each
  // other.
  EXPECT_EQ(normal.Wait(), 3);
  EXPECT_TRUE(fs::exists(normal_marker)) << "control: a normal end runs the exit routine";

  const fs::path now_marker = folder.FsPath() / "now";
  Child now(ServiceHelperPath(), {"exit-now", Utf8(now_marker)});
  EXPECT_EQ(now.Wait(), 0);
  EXPECT_FALSE(fs::exists(now_marker));
}

TEST(HostServices, TakeEnvironmentVariableTellsEmptyFromUnsetAndTakesOnce) {
  const std::string name = UniqueName("VORNA_TEST_TAKE_");
  // "" and nullopt are the pair that matters: a variable set to nothing must come back as an empty
  // string, an unset one as no value.
  const std::optional<std::string> values[] = {"1", "", "0 and more", std::nullopt};
  for (const std::optional<std::string>& value : values) {
    SCOPED_TRACE(value ? "\"" + *value + "\"" : "unset");
    SetVariable(name, value);
    EXPECT_EQ(sys::TakeEnvironmentVariable(name), value);
    EXPECT_EQ(sys::TakeEnvironmentVariable(name), std::nullopt) << "taken once, gone after";
  }
}

// What the launcher takes out of its environment is what a game it starts afterwards does not get;
// every other variable reaches the game as it was.
TEST(HostServices, ATakenVariableDoesNotReachAStartedGameAndTheRestDoes) {
  const test_support::TempFolder folder;
  fs::copy_file(StubGamePath(), folder.FsPath() / test_support::kGame);
  const std::string game = Utf8(folder.FsPath() / test_support::kGame);
  const std::string taken = UniqueName("VORNA_TEST_TAKEN_");
  const std::string kept = UniqueName("VORNA_TEST_KEPT_");
  SetVariable(taken, "1");
  SetVariable(kept, "kept \xC3\xA4 value");
  // Has to come before the start, because a process gets its copy of the environment when it is
  // created.
  EXPECT_EQ(sys::TakeEnvironmentVariable(taken), "1");

  std::string error_text;
  ASSERT_TRUE(sys::StartProcess(game, game, error_text)) << error_text;
  const std::optional<std::string> bytes = test_support::WaitForBytes(folder.FsPath() / stub::kReportName);
  // Cleared before the next checks, which may leave the test early and would otherwise leave the
  // variable set for later tests.
  SetVariable(kept, std::nullopt);
  ASSERT_TRUE(bytes);
  const stub::Report report = stub::ReadReport(*bytes);
  ASSERT_TRUE(report.complete);
  EXPECT_EQ(report.Variable(taken), std::nullopt);
  EXPECT_EQ(report.Variable(kept), "kept \xC3\xA4 value");
}

}  // namespace
