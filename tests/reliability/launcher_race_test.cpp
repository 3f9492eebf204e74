// The single-instance guard under a race: rounds of many real launchers started at the same moment
// in one program folder. Exactly one of each round must run (show its window and stay until it is
// closed); every other must end at once by itself with exit code 0, showing nothing.
//
// The launchers are the real Linux launcher with the test build of its window module
// (scripted_interaction.cpp, offscreen): its window waits for the file "go" and then closes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/posix/private_lock_namespace.h"
#include "support/product_names.h"
#include "support/temp_folder.h"

extern char** environ;

namespace {

using test_support::ReadBytes;

namespace fs = std::filesystem;

constexpr int kRounds = 50;
constexpr int kLaunchers = 20;
// Only a safety net against a hang: nothing here measures how long anything takes.
constexpr auto kPatience = std::chrono::seconds(60);

int CountLines(const std::string& text, const std::string& prefix) {
  int count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return count;
}

// Launchers elsewhere on the machine stay out of these rounds, and these out of theirs.
class PrivateLockNamespace : public ::testing::Environment {
 public:
  void SetUp() override { test_support::EnterPrivateLockNamespace(); }
};
// GoogleTest owns its environments.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(std::make_unique<PrivateLockNamespace>().release());

class LauncherRaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(VORNA_BUILD_DIR "/launcher", dir_ / "launcher");
    fs::copy_file(VORNA_SCRIPTED_MODULE, dir_ / "libvorna_qt.so");
    fs::copy_file(VORNA_STUB_GAME, dir_ / test_support::kGame);
    std::ofstream(dir_ / "launcher.ini", std::ios::binary)
        << "[Settings]\r\nWindowed=0\r\nVSync=1\r\nPostProcess=1\r\nDevMode=0\r\nAutostart=0\r\nNoMusic=0\r\n"
           "Resolution=1920x1080\r\nFPS=60fps\r\nLanguage=english\r\n";
    std::ofstream(dir_ / "interaction.script") << "wait go\nclose\n";
    // The launchers' environment: this one's, offscreen, without a display.
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      if (text.rfind("DISPLAY=", 0) == 0 || text.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
          text.rfind("QT_QPA_PLATFORM=", 0) == 0)
        continue;
      environment_.push_back(text);
    }
    environment_.push_back("QT_QPA_PLATFORM=offscreen");
  }
  void TearDown() override {
    for (pid_t pid : running_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (HasFailure())
      std::fprintf(stderr, "--- interaction.log\n%s", ReadBytes(dir_ / "interaction.log").c_str());
  }

  // Starts kLaunchers launchers that all wait on one pipe and go when it closes, so that they
  // start at the same moment. Their pids go to running_.
  void StartAll() {
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::string program = (dir_ / "launcher").string();
    std::vector<char*> envp;
    for (std::string& text : environment_) envp.push_back(text.data());
    envp.push_back(nullptr);
    char* argv[] = {program.data(), nullptr};
    const pid_t parent = getpid();
    for (int i = 0; i < kLaunchers; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        close(gate[1]);
        char byte = 0;
        while (read(gate[0], &byte, 1) > 0) {
        }
        close(gate[0]);
        const int null = open("/dev/null", O_RDWR);
        if (null < 0) _exit(127);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execve(argv[0], argv, envp.data());
        _exit(127);
      }
      ASSERT_GT(pid, 0);
      running_.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);  // all go
  }

  // Reaps the launchers that have ended, keeping their exit codes (128 + N for a signal).
  void Reap() {
    for (auto it = running_.begin(); it != running_.end();) {
      int status = 0;
      if (waitpid(*it, &status, WNOHANG) == *it) {
        exit_codes_.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        it = running_.erase(it);
      } else {
        ++it;
      }
    }
  }

  const test_support::TempFolder folder_;
  const fs::path dir_ = folder_.FsPath();
  std::vector<std::string> environment_;
  std::vector<pid_t> running_;
  std::vector<int> exit_codes_;
};

TEST_F(LauncherRaceTest, ExactlyOneOfManyLaunchersStartedAtOnceRuns) {
  const std::string settings = ReadBytes(dir_ / "launcher.ini");
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove(dir_ / "go");
    fs::remove(dir_ / "interaction.log");
    exit_codes_.clear();
    StartAll();
    ASSERT_EQ(running_.size(), static_cast<std::size_t>(kLaunchers));

    // Every launcher but one ends by itself; the one left shows its window and waits. Should two
    // run, the second never ends and the patience runs out.
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      Reap();
      const bool window_shown = CountLines(ReadBytes(dir_ / "interaction.log"), "shown\t") > 0;
      if ((running_.size() <= 1 && window_shown) || running_.empty()) break;
      ASSERT_TRUE(std::chrono::steady_clock::now() < give_up)
          << running_.size() << " launchers still running, window shown: " << window_shown;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(running_.size(), 1u) << "no launcher ran";
    EXPECT_EQ(exit_codes_, std::vector<int>(kLaunchers - 1, 0));
    const std::string log = ReadBytes(dir_ / "interaction.log");
    EXPECT_EQ(CountLines(log, "shown\t"), 1) << log;
    EXPECT_EQ(CountLines(log, "box\t"), 0) << log;
    EXPECT_EQ(ReadBytes(dir_ / "launcher.ini"), settings);  // the others touched nothing

    std::ofstream(dir_ / "go").close();
    int status = 0;
    const pid_t winner = running_.front();
    for (;;) {
      if (waitpid(winner, &status, WNOHANG) == winner) break;
      ASSERT_TRUE(std::chrono::steady_clock::now() < give_up + kPatience)
          << "the running launcher did not close";
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    running_.clear();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(CountLines(ReadBytes(dir_ / "interaction.log"), "shown\t"), 1);
  }
}

}  // namespace
