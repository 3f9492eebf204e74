// The settings store against SIGKILL at random moments: a writer process stores the settings of a
// hand-edited file over and over (settings_writer.cpp) and is killed after a random delay, hundreds
// of times. After every kill the file must be byte for byte one of the contents a store can leave
// (the hand-edited original, or the writer's first or second set stored into it) and at most one
// temporary file may be there; the next store must remove or reuse it.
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
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "reliability/settings_writer.h"

#include "support/temp_folder.h"

namespace {

using test_support::ReadBytes;
using test_support::WriteBytes;

namespace fs = std::filesystem;

constexpr int kRounds = 400;
// Kills land anywhere from before the writer's first store to several stores into its loop.
constexpr int kMaxDelayMicroseconds = 15000;

// A hand-edited file of about 40 KiB: the test data's hand-edited file (comments, a stray line,
// blanks around names and values, a quoted value, a line without "=", two sections "settings"),
// then many sections of the same kinds of lines with CR LF and LF line ends and UTF-8 text.
std::string HandEditedFile() {
  std::string text = ReadBytes(VORNA_TEST_DATA "/hand_edited.ini");
  for (int i = 0; i < 400; ++i) {
    const std::string eol = i % 3 == 0 ? "\n" : "\r\n";
    text += "[Mod " + std::to_string(i) + "]" + eol + "; notes on mod " + std::to_string(i) + eol +
            "  Name = \"Z\xC3\xBCrich " + std::to_string(i) + "\"  " + eol +
            "Enabled=" + std::to_string(i % 2) + eol + "just a line" + eol + eol;
  }
  return text;
}

// Starts the writer on `path`; it dies with this test process.
pid_t StartWriter(const std::string& path) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 0);
      dup2(null, 1);
    }
    execl(VORNA_SETTINGS_WRITER, VORNA_SETTINGS_WRITER, path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

class StoreKillTest : public ::testing::Test {
 protected:
  // The names in the folder other than the settings file.
  std::set<std::string> Others() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename() != "launcher.ini") names.insert(entry.path().filename().string());
    }
    return names;
  }

  const test_support::TempFolder folder_;
  const fs::path dir_ = folder_.FsPath();
};

TEST_F(StoreKillTest, KilledStoreLeavesOldOrNewContentAndOneTemporaryFileAtMost) {
  const fs::path settings = dir_ / "launcher.ini";
  const std::string path = settings.string();

  // The contents a store can leave, found by the same stores in this process: the writer goes from
  // the original to A, then B, A, B, ...; a store of A or B into any of them gives A or B again.
  const std::string original = HandEditedFile();
  WriteBytes(settings, original);
  reliability::StoreSettings(reliability::SettingsA(), path);
  const std::string stored_a = ReadBytes(settings);
  reliability::StoreSettings(reliability::SettingsB(), path);
  const std::string stored_b = ReadBytes(settings);
  reliability::StoreSettings(reliability::SettingsA(), path);
  ASSERT_EQ(ReadBytes(settings), stored_a);
  reliability::StoreSettings(reliability::SettingsB(), path);
  ASSERT_EQ(ReadBytes(settings), stored_b);
  ASSERT_NE(stored_a, original);
  ASSERT_NE(stored_a, stored_b);
  ASSERT_NE(stored_b, original);

  const unsigned seed = std::random_device{}();
  std::printf("seed %u, %zu-byte hand-edited file\n", seed, original.size());
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay(0, kMaxDelayMicroseconds);

  int left_original = 0, left_a = 0, left_b = 0, with_temporary = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed));
    // Even rounds start from the hand-edited file; odd rounds start from what the kill before left,
    // temporary file included, which the writer's first store must deal with.
    if (round % 2 == 0) WriteBytes(settings, original);

    const pid_t writer = StartWriter(path);
    ASSERT_GT(writer, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    // Ending by itself means a store failed (exit 1) or the writer could not start.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself with exit code " << WEXITSTATUS(status);

    const std::string content = ReadBytes(settings);
    if (content == original) {
      ++left_original;
    } else if (content == stored_a) {
      ++left_a;
    } else if (content == stored_b) {
      ++left_b;
    } else {
      FAIL() << "the settings file holds neither the old nor the new content (" << content.size()
             << " bytes)";
    }
    const std::set<std::string> others = Others();
    if (!others.empty()) {
      ++with_temporary;
      ASSERT_EQ(others, std::set<std::string>{"launcher.ini.tmp"});
    }

    // Odd rounds: the next store is this process's own, and afterwards only the file is there.
    if (round % 2 == 1) {
      reliability::StoreSettings(reliability::SettingsA(), path);
      ASSERT_EQ(ReadBytes(settings), stored_a);
      ASSERT_TRUE(Others().empty());
    }
  }
  std::printf("%d kills: the original left %d times, set A %d, set B %d; a temporary file after %d\n",
              kRounds, left_original, left_a, left_b, with_temporary);
  RecordProperty("kills", kRounds);
  RecordProperty("left_original", left_original);
  RecordProperty("left_a", left_a);
  RecordProperty("left_b", left_b);
  RecordProperty("with_temporary", with_temporary);
}

}  // namespace
