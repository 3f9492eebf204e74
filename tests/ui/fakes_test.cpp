// The scripted toolkit fails a test whose loop ended before the actions it scripted, so that the
// checks placed in them cannot be skipped unseen.
#include "ui/fakes.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The failures that scripting, running and destroying one toolkit records, in place of the test's.
std::vector<std::string> FailuresOf(const std::function<void(fake::FakeToolkit&)>& script) {
  testing::TestPartResultArray results;
  {
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    fake::Log log;
    fake::FakeToolkit toolkit(log);
    script(toolkit);
    try {
      toolkit.Run();
    } catch (const fake::ProcessEnded&) {
    }
  }
  std::vector<std::string> failures;
  for (int i = 0; i < results.size(); ++i) failures.push_back(results.GetTestPartResult(i).message());
  return failures;
}

TEST(FakeToolkit, ActionsLeftUnrunFailUnlessTheTestSaysTheLoopEndsThere) {
  struct Case {
    const char* what;
    std::function<void(fake::FakeToolkit&)> script;
    const char* failure;  // part of the one failure expected; nullptr: none
  };
  int checks = 0;
  const auto check = [&checks] { ++checks; };
  const Case cases[] = {
      {"every action runs",
       [&](fake::FakeToolkit& t) {
         t.Then(check);
         t.Then(check);
       },
       nullptr},
      {"no action at all", [](fake::FakeToolkit&) {}, nullptr},
      {"a check after the quit",
       [&](fake::FakeToolkit& t) {
         t.Then([&t] { t.Quit(); });
         t.Then(check);
       },
       "1 scripted user action(s) left unrun"},
      {"two checks after a quit in the first of three",
       [&](fake::FakeToolkit& t) {
         t.Then([&t] { t.Quit(); });
         t.Then(check);
         t.Then(check);
       },
       "2 scripted user action(s) left unrun"},
      {"the loop ends where the test says",
       [&](fake::FakeToolkit& t) {
         t.Then([&t] { t.Quit(); });
         t.LoopHasEndedHere("went on");
         t.Then(check);
       },
       nullptr},
      {"the loop ends before where the test says",
       [&](fake::FakeToolkit& t) {
         t.Then([&t] { t.Quit(); });
         t.Then(check);
         t.LoopHasEndedHere("went on");
       },
       "1 scripted user action(s) left unrun"},
      {"the loop goes on past where the test says",
       [&](fake::FakeToolkit& t) {
         t.LoopHasEndedHere("the loop went on");
         t.Then(check);
       },
       "the loop went on"},
      {"an action ends the process: it ran",
       [](fake::FakeToolkit& t) {
         t.Then([] { throw fake::ProcessEnded{}; });
         t.LoopHasEndedHere("went on");
       },
       nullptr},
      {"the process ends with checks still to run",
       [&](fake::FakeToolkit& t) {
         t.Then([] { throw fake::ProcessEnded{}; });
         t.Then(check);
       },
       "1 scripted user action(s) left unrun"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> failures = FailuresOf(c.script);
    if (!c.failure) {
      EXPECT_TRUE(failures.empty()) << failures.front();
      continue;
    }
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(c.failure), std::string::npos) << failures[0];
  }
  // The two of the first case, and the one behind the end that the loop went on to.
  EXPECT_EQ(checks, 3);
}

}  // namespace
