// The file services' POSIX rules: permission bits kept, and the cases that only bind a user who is
// not root, run through a helper program as the unprivileged user "nobody".
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "launch/product.h"
#include "support/temp_folder.h"
#include "system/files.h"
#include "system/host_services.h"

extern char** environ;

namespace sys {
namespace {

using test_support::ReadBytes;
using test_support::WriteBytes;

using Names = std::vector<std::string>;

const std::string kOld = "[Settings]\r\nWindowed=0\r\n";
const std::string kNew = "[Settings]\r\nWindowed=1\r\n";

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

void SetMode(const std::string& path, mode_t mode) { ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path; }

struct ToolResult {
  int exit_code = -1;
  std::string output;
};

// Runs `words` (a program found on PATH and its arguments) with its standard output captured.
ToolResult RunCaptured(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int out[2];
  if (::pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ToolResult result;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, n);
  ::close(out[0]);
  if (spawned != 0) return result;
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Runs the helper program with `args` as `user` and `group` (through setpriv when the tests run as
// root, directly when they already run as an ordinary user), after the words of `env`.
ToolResult RunAsUser(const char* user, const char* group, const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {}) {
  std::vector<std::string> words = {"env"};
  words.insert(words.end(), env.begin(), env.end());
  if (::geteuid() == 0)
    words.insert(words.end(), {"setpriv", std::string("--reuid=") + user, std::string("--regid=") + group,
                               "--clear-groups"});
  words.push_back(VORNA_FILE_SERVICE_TOOL);
  words.insert(words.end(), args.begin(), args.end());
  return RunCaptured(std::move(words));
}

// The same as "nobody", the unprivileged user of every system.
ToolResult RunAsUnprivilegedUser(const std::vector<std::string>& args,
                                 const std::vector<std::string>& env = {}) {
  return RunAsUser("nobody", "nogroup", args, env);
}

TEST(FilesPosix, StoreKeepsTheTargetsPermissionBits) {
  test_support::TempFolder dir;
  const std::string ini = dir / "launcher.ini";
  for (const mode_t mode : {0600, 0640, 0664, 0755, 0200}) {
    WriteBytes(ini, kOld);
    SetMode(ini, mode);
    ReplaceFile(ini, kNew);
    EXPECT_EQ(ModeOf(ini), mode) << std::oct << mode;
    SetMode(ini, 0600);
    EXPECT_EQ(ReadBytes(ini), kNew);
  }
}

// The folder-permission cases: a fixture folder that "nobody" may enter, holding folders and files
// owned by the test's user.
class FilesAsUnprivilegedUser : public ::testing::Test {
 protected:
  void SetUp() override { SetMode(dir_.Path(), 0755); }

  test_support::TempFolder dir_;
};

// A folder that takes no new file is told apart from a file that refuses (FolderClosed()), so
// that the launcher can keep the player's settings elsewhere; whatever the file's own mode, the
// folder is what stands in the way.
TEST_F(FilesAsUnprivilegedUser, AFolderClosedToWritingRefusesTheStoreAsAClosedFolder) {
  const std::string closed = dir_ / "closed";
  ASSERT_EQ(::mkdir(closed.c_str(), 0755), 0);
  const std::string ini = closed + "/launcher.ini";
  for (const mode_t mode : {0666, 0444}) {
    WriteBytes(ini, kOld);
    SetMode(ini, mode);
    const ToolResult result = RunAsUnprivilegedUser({"store", ini, kNew});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output,
              "folder closed:Unable to create file \"" + ini + "\": " + SystemErrorText(EACCES))
        << std::oct << mode;
    EXPECT_EQ(ReadBytes(ini), kOld);
  }

  const std::string missing = closed + "/other.ini";
  const ToolResult result = RunAsUnprivilegedUser({"store", missing, kNew});
  EXPECT_EQ(result.output,
            "folder closed:Unable to create file \"" + missing + "\": " + SystemErrorText(EACCES));
  EXPECT_EQ(test_support::FolderNames(closed), Names{"launcher.ini"});
}

// The question the settings' place asks before any store answers as the store would: closed where
// the store is refused as a closed folder, open where it is not (a read-only file included), and
// asked of the folder that a symbolic link's target lies in.
TEST_F(FilesAsUnprivilegedUser, TheFolderQuestionAnswersAsTheStoreFindsTheFolder) {
  const std::string closed = dir_ / "closed";
  const std::string open = dir_ / "open";
  ASSERT_EQ(::mkdir(closed.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
  SetMode(open, 0777);
  WriteBytes(closed + "/launcher.ini", kOld);
  SetMode(closed + "/launcher.ini", 0666);
  WriteBytes(open + "/read-only.ini", kOld);
  SetMode(open + "/read-only.ini", 0444);
  ASSERT_EQ(::symlink((open + "/linked.ini").c_str(), (closed + "/link.ini").c_str()), 0);
  ASSERT_EQ(::symlink((closed + "/launcher.ini").c_str(), (open + "/into-closed.ini").c_str()), 0);
  struct Case {
    std::string path;
    const char* answer;
  };
  const Case cases[] = {
      {closed + "/launcher.ini", "closed"}, {closed + "/missing.ini", "closed"},
      {open + "/missing.ini", "takes"},     {open + "/read-only.ini", "takes"},
      {closed + "/link.ini", "takes"},      {open + "/into-closed.ini", "closed"},
      {dir_ / "gone/x.ini", "takes"},  // a missing folder is made by the store, or reported
  };
  for (const Case& c : cases) EXPECT_EQ(RunAsUnprivilegedUser({"takes", c.path}).output, c.answer) << c.path;
}

// The folders a store makes are the user's alone, whatever the umask lets through: another user may
// neither list them nor read the file in them.
TEST_F(FilesAsUnprivilegedUser, FoldersTheStoreMakesAreTheUsersAlone) {
  const std::string open = dir_ / "open";
  ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
  SetMode(open, 0777);
  const std::string ini = open + "/config/game/launcher.ini";
  const mode_t umask_before = ::umask(0);
  const ToolResult stored = RunAsUnprivilegedUser({"store", ini, kNew});
  ::umask(umask_before);
  EXPECT_EQ(stored.output, "stored");
  EXPECT_EQ(ModeOf(open + "/config"), 0700u);
  EXPECT_EQ(ModeOf(open + "/config/game"), 0700u);
  EXPECT_EQ(ModeOf(open), 0777u) << "a folder that was there keeps its mode";
  if (::geteuid() != 0) GTEST_SKIP() << "no other user to ask";
  EXPECT_EQ(RunAsUnprivilegedUser({"read", ini}).output, "bytes:" + kNew);
  EXPECT_EQ(RunAsUser("65533", "65533", {"read", ini}).output, "bytes:(none)") << "another user sees nothing";
}

// HOME unset: the player's folder is under the home of the password database's entry, as GLib
// takes it ("nobody" has /nonexistent on Debian); an absolute XDG_CONFIG_HOME needs no home.
TEST_F(FilesAsUnprivilegedUser, WithoutHomeThePlayersFolderIsUnderThePasswordDatabasesHome) {
  const std::string desktop(launch::kDesktopName);
  EXPECT_EQ(RunAsUnprivilegedUser({"player-folder"}, {"-u", "HOME", "-u", "XDG_CONFIG_HOME"}).output,
            "/nonexistent/.config/" + desktop + "/");
  EXPECT_EQ(RunAsUnprivilegedUser({"player-folder"}, {"-u", "HOME", "XDG_CONFIG_HOME=/conf"}).output,
            "/conf/" + desktop + "/");
  EXPECT_EQ(RunAsUnprivilegedUser({"player-folder"}, {"-u", "XDG_CONFIG_HOME", "HOME=/home/p"}).output,
            "/home/p/.config/" + desktop + "/")
      << "a HOME that is set wins";
}

TEST_F(FilesAsUnprivilegedUser, AFolderThatCannotBeCreatedIsReported) {
  const std::string closed = dir_ / "closed";
  ASSERT_EQ(::mkdir(closed.c_str(), 0755), 0);
  const ToolResult result = RunAsUnprivilegedUser({"store", closed + "/Games/Vorna/launcher.ini", kNew});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.output,
            "error:Could not create directory \"" + closed + "/Games/Vorna/\": " + SystemErrorText(EACCES));
  EXPECT_EQ(test_support::FolderNames(closed), Names{});
}

TEST_F(FilesAsUnprivilegedUser, AFileTheUserMayNotWriteIsNotReplaced) {
  // The folder would let the user replace the file; the file's own permission forbids writing it
  // (another user's file, or a read-only one): an ordinary refusal, not a closed folder.
  const std::string open = dir_ / "open";
  ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
  SetMode(open, 0777);
  const std::string ini = open + "/launcher.ini";
  for (const mode_t mode : {0644, 0444}) {
    WriteBytes(ini, kOld);
    SetMode(ini, mode);
    const ToolResult result = RunAsUnprivilegedUser({"store", ini, kNew});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, "error:Unable to create file \"" + ini + "\": " + SystemErrorText(EACCES))
        << std::oct << mode;
    EXPECT_EQ(ReadBytes(ini), kOld);
    EXPECT_EQ(test_support::FolderNames(open), Names{"launcher.ini"});
  }
}

TEST_F(FilesAsUnprivilegedUser, AFileThatCannotBeReadIsReported) {
  const std::string ini = dir_ / "launcher.ini";
  WriteBytes(ini, kOld);
  SetMode(ini, 0600);
  const ToolResult result = RunAsUnprivilegedUser({"read", ini});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.output, "error:Unable to open file \"" + ini + "\": " + SystemErrorText(EACCES));
  // The same file readable to all, through the same helper: the refusal was the permission's.
  SetMode(ini, 0644);
  EXPECT_EQ(RunAsUnprivilegedUser({"read", ini}).output, "bytes:" + kOld);
}

TEST_F(FilesAsUnprivilegedUser, AWritableFolderTakesTheStore) {
  const std::string open = dir_ / "open";
  ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
  SetMode(open, 0777);
  const std::string ini = open + "/Games/launcher.ini";
  const ToolResult result = RunAsUnprivilegedUser({"store", ini, kNew});
  EXPECT_EQ(result.output, "stored");
  EXPECT_EQ(ReadBytes(ini), kNew);
}

// A read-only file system refuses even the folder's owner (root included): the store is refused as a
// closed folder, and so is the first store of a missing file. Run in a mount namespace of its own,
// where the test's folder is bound read-only.
TEST(FilesPosix, AReadOnlyMountRefusesTheStoreAsAClosedFolder) {
  test_support::TempFolder dir;
  const std::string ini = dir / "launcher.ini";
  WriteBytes(ini, kOld);
  const std::string script =
      "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" || exit 77; \"$2\" store \"$3\" \"$4\"; "
      "echo; \"$2\" store \"$1/other.ini\" \"$4\"";
  std::vector<std::string> words = {
      "unshare", "--mount",  "--propagation",         "private", "sh", "-c", script,
      "sh",      dir.Path(), VORNA_FILE_SERVICE_TOOL, ini,       kNew};
  if (::geteuid() != 0) words.insert(words.begin() + 1, "--map-root-user");
  const ToolResult result = RunCaptured(std::move(words));
  if (result.exit_code == 77) GTEST_SKIP() << "no mount namespace here: " << result.output;
  const std::string refused = "folder closed:Unable to create file \"";
  EXPECT_EQ(result.output, refused + ini + "\": " + SystemErrorText(EROFS) + "\n" + refused + dir.Path() +
                               "/other.ini\": " + SystemErrorText(EROFS));
  EXPECT_EQ(ReadBytes(ini), kOld);
  EXPECT_EQ(test_support::FolderNames(dir.Path()), Names{"launcher.ini"});
}

// The player's own settings folder follows XDG_CONFIG_HOME when it is absolute, else HOME/.config;
// the rule's cases are launch::ConfigHome's, here that the process's own variables reach it.
TEST(PlayerSettingsFolder, IsTheConfigHomeOfTheEnvironmentAndTheDesktopName) {
  struct Case {
    const char* xdg_config_home;  // nullptr: unset
    const char* home;
    std::string expected;
  };
  const std::string desktop(launch::kDesktopName);
  const Case cases[] = {
      {"/data/conf", "/home/p", "/data/conf/" + desktop + "/"},
      {nullptr, "/home/p", "/home/p/.config/" + desktop + "/"},
      {"", "/home/p", "/home/p/.config/" + desktop + "/"},
      {"conf", "/home/p", "/home/p/.config/" + desktop + "/"},
      {nullptr, "", ""},
      {"/", "/home/p", "/" + desktop + "/"},
  };
  const char* saved_xdg = std::getenv("XDG_CONFIG_HOME");
  const char* saved_home = std::getenv("HOME");
  const std::optional<std::string> xdg = saved_xdg ? std::optional<std::string>(saved_xdg) : std::nullopt;
  const std::optional<std::string> home = saved_home ? std::optional<std::string>(saved_home) : std::nullopt;
  for (const Case& c : cases) {
    if (c.xdg_config_home)
      ::setenv("XDG_CONFIG_HOME", c.xdg_config_home, 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", c.home, 1);
    EXPECT_EQ(PlayerSettingsFolder(), c.expected) << (c.xdg_config_home ? c.xdg_config_home : "(unset)");
  }
  if (xdg)
    ::setenv("XDG_CONFIG_HOME", xdg->c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  if (home)
    ::setenv("HOME", home->c_str(), 1);
  else
    ::unsetenv("HOME");
}

}  // namespace
}  // namespace sys
