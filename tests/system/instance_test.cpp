/*
 * Checks that of several launchers using one name just one counts as the first, and that the lock
 * is free again once its holder ends, even by force. The lock belongs to a process, so other
 * launchers are played by helper processes: AskInAnotherProcess asks once and ends, while a Holder
 * keeps its process alive. A Holder talks through two files: the child writes its answer to the
 * ready file and stays until the release file appears. Reading State() first therefore ensures
 * that the child has asked before the test goes on.
 */
#include "system/instance.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <optional>

#include "launch/arguments.h"
#include "support/product_names.h"
#include "support/temp_folder.h"
#include "system/support.h"

namespace {

using namespace test;

// The helper's exit codes for its two answers, both different from the 0 of a plain successful
// end.
constexpr int kFirst = 10;
constexpr int kNotFirst = 11;

// `instance NAME`: another launcher process asking for the lock.
int AskInAnotherProcess(const std::string& name) {
  Child child(ServiceHelperPath(), {"instance", name});
  // Waits for the end of the process, so a lock it was given is free again and asking does not
  // disturb the later steps.
  return child.Wait();
}

// `hold NAME READY RELEASE [GAME COMMAND]`: a launcher process that keeps the lock until released.
class Holder {
 public:
  // `id` names the two signal files, so Holders that share a folder need different ones.
  Holder(const test_support::TempFolder& folder, const std::string& name, const std::string& id,
         const std::vector<std::string>& game = {})
      : ready_(folder.FsPath() / (id + ".ready")),
        release_(folder.FsPath() / (id + ".release")),
        child_(ServiceHelperPath(), Arguments(name, game)) {}

  // "first" or "second", and " started" when it started a game; empty when it never answered.
  std::string State() const { return test_support::WaitForBytes(ready_).value_or(""); }
  // The file's existence is the signal; it stays empty.
  void Release() { std::ofstream(release_).close(); }
  int Wait() { return child_.Wait(); }
  void Kill() { child_.Kill(); }

 private:
  std::vector<std::string> Arguments(const std::string& name, const std::vector<std::string>& game) const {
    std::vector<std::string> arguments{"hold", name, Utf8(ready_), Utf8(release_)};
    arguments.insert(arguments.end(), game.begin(), game.end());
    return arguments;
  }

  fs::path ready_;
  fs::path release_;
  // Must stay the last member: its initializer calls Arguments(), which reads both paths above.
  Child child_;
};

TEST(IsFirstInstance, TheLockIsHeldOnlyWhenKept) {
  const std::string name = UniqueName("VornaTest_");
  EXPECT_TRUE(sys::IsFirstInstance(name, false));
  EXPECT_TRUE(sys::IsFirstInstance(name, false)) << "released before the answer";
  EXPECT_EQ(AskInAnotherProcess(name), kFirst);
  // From here on this process keeps the lock, which is why the name is unique to the test.
  EXPECT_TRUE(sys::IsFirstInstance(name, true));
  EXPECT_FALSE(sys::IsFirstInstance(name, false)) << "this process holds it";
  EXPECT_EQ(AskInAnotherProcess(name), kNotFirst);
}

TEST(IsFirstInstance, ASecondLauncherIsRefusedUntilTheFirstEnds) {
  const test_support::TempFolder folder;
  const std::string name = UniqueName("VornaTest_");
  Holder first(folder, name, "first");
  ASSERT_EQ(first.State(), "first");
  EXPECT_EQ(AskInAnotherProcess(name), kNotFirst);
  EXPECT_FALSE(sys::IsFirstInstance(name, false));
  first.Release();
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(AskInAnotherProcess(name), kFirst);
}

TEST(IsFirstInstance, AKilledFirstLauncherLeavesTheLockFree) {
  const test_support::TempFolder folder;
  const std::string name = UniqueName("VornaTest_");
  Holder first(folder, name, "first");
  ASSERT_EQ(first.State(), "first");
  EXPECT_EQ(AskInAnotherProcess(name), kNotFirst);
  first.Kill();
  // The code of a killed process says nothing, but the wait is needed: until the process is gone
  // it may still hold the lock.
  first.Wait();
  EXPECT_EQ(AskInAnotherProcess(name), kFirst);
}

TEST(IsFirstInstance, OfTwentyStartedAtOnceExactlyOneIsFirst) {
  const test_support::TempFolder folder;
  const std::string name = UniqueName("VornaTest_");
  std::vector<std::unique_ptr<Holder>> holders;
  // All are started before any answer is read, so that they really compete.
  for (int i = 0; i < 20; ++i) holders.push_back(std::make_unique<Holder>(folder, name, std::to_string(i)));
  int first = 0;
  int second = 0;
  std::string states;
  for (const auto& holder : holders) {
    const std::string state = holder->State();
    // Compares the whole answer, so a Holder that never answered counts in neither sum and shows
    // as [] in the states.
    first += state == "first";
    second += state == "second";
    states += "[" + state + "]";
  }
  EXPECT_EQ(first, 1) << states;
  EXPECT_EQ(second, 19) << states;
  // Released only after all twenty have answered; an earlier release would free the lock and let a
  // late starter be first as well.
  for (const auto& holder : holders) holder->Release();
  for (const auto& holder : holders) EXPECT_EQ(holder->Wait(), 0);
}

// The game that a launcher started runs on after the launcher has ended and does not hold its lock,
// so the next launcher starts normally while the game runs.
TEST(IsFirstInstance, TheGameOfAnEndedLauncherNeitherHoldsTheLockNorEndsWithIt) {
  const test_support::TempFolder folder;
  const fs::path game_folder = folder.FsPath() / "Games";
  fs::create_directory(game_folder);
  fs::copy_file(StubGamePath(), game_folder / test_support::kGame);
  const fs::path game_release = folder.FsPath() / "game.release";
  const std::string game = Utf8(game_folder / test_support::kGame);
  const std::string name = UniqueName("VornaTest_");

  // Handed down by inheritance from the test to the launcher and on to the game, so it must be set
  // before the Holder is made. It can be cleared once State() has answered, as the game has its
  // own copy by then.
  SetVariable(stub::kWaitVariable, Utf8(game_release));
  Holder launcher(folder, name, "launcher", {game, game + " -x"});
  const std::string state = launcher.State();
  SetVariable(stub::kWaitVariable, std::nullopt);
  ASSERT_EQ(state, "first started");
  ASSERT_TRUE(WaitForFile(game_folder / stub::kStartedName));
  // The launcher is still alive here, which shows that the lock was really held before its end is
  // tested.
  EXPECT_EQ(AskInAnotherProcess(name), kNotFirst);

  launcher.Release();
  EXPECT_EQ(launcher.Wait(), 0);
  EXPECT_EQ(AskInAnotherProcess(name), kFirst) << "the running game holds the lock";

  // Released only now, the game writes its report only if it outlived the launcher.
  std::ofstream(game_release).close();
  const std::optional<std::string> report_bytes = test_support::WaitForBytes(game_folder / stub::kReportName);
  ASSERT_TRUE(report_bytes);
  const stub::Report report = stub::ReadReport(*report_bytes);
  EXPECT_TRUE(report.complete);
  EXPECT_TRUE(LeadsItsOwnGroup(report));
}

}  // namespace
