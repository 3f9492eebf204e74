// The Linux launcher as a real process: copied with a test build of its window module (whose boxes
// and clicks come from a script, scripted_interaction.cpp) and the stub game as the game into a
// folder of its own, started, and judged by its exit code, its settings file, the stub game's
// report and the log of what the window showed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "launch/product.h"
#include "system/host_services.h"
#include "tools/stub_report.h"
#include "ui/controller_script.h"
#include "ui/layout.h"
#include "ui/qt/processes.h"
#include "ui/random_input.h"

#include "support/posix/private_lock_namespace.h"
#include "support/posix/scripted_x_server.h"
#include "support/product_names.h"
#include "support/temp_folder.h"

extern char** environ;

namespace {

using test_support::Compositor;
using test_support::Ended;
using test_support::kCaption;
using test_support::kDesktop;
using test_support::kGame;
using test_support::kGameMissing;
using test_support::kPatience;
using test_support::kTitle;
using test_support::kWindowName;
using test_support::Process;
using test_support::ReadBytes;
using test_support::Spawn;
using test_support::Stop;
using test_support::Wait;
using test_support::WriteBytes;
using test_support::XServer;

namespace fs = std::filesystem;

// The settings file with the designed defaults, Autostart and Resolution as given and `eol` after
// every line.
std::string Ini(bool autostart, const std::string& resolution = "1920x1080",
                const std::string& eol = "\r\n") {
  return "[Settings]" + eol + "Windowed=0" + eol + "VSync=1" + eol + "PostProcess=1" + eol + "DevMode=0" +
         eol + "Autostart=" + (autostart ? "1" : "0") + eol + "NoMusic=0" + eol + "Resolution=" + resolution +
         eol + "FPS=60fps" + eol + "Language=english" + eol;
}

XServer x_server;

// Every launcher in this test runs in a network namespace of its own, so that the machine-wide
// single-instance lock (an abstract Unix socket) is this test's alone and other launchers on the
// machine neither block these nor are blocked by them.
class PrivateLockNamespace : public ::testing::Environment {
 public:
  void SetUp() override {
    x_server.Start();  // before: it listens in the machine's namespace
    test_support::EnterPrivateLockNamespace();
  }
  void TearDown() override { x_server.End(); }
};
// GoogleTest owns its environments.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(std::make_unique<PrivateLockNamespace>().release());

class LauncherProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy_file(VORNA_BUILD_DIR "/launcher", dir_ / "launcher"); }
  void TearDown() override {
    if (HasFailure()) {
      std::fprintf(stderr, "--- interaction.log\n%s--- stderr\n%s",
                   ReadBytes(dir_ / "interaction.log").c_str(), ReadBytes(dir_ / "stderr.txt").c_str());
    }
  }

  void AddModule() { fs::copy_file(VORNA_SCRIPTED_MODULE, dir_ / "libvorna_qt.so"); }
  void AddGame() { fs::copy_file(VORNA_STUB_GAME, dir_ / kGame); }
  void Script(const std::string& steps) { WriteBytes(dir_ / "interaction.script", steps); }
  fs::path Settings() const { return dir_ / "launcher.ini"; }
  // Settings with a time stamp in the past, so that any write shows.
  void WriteSettings(const std::string& bytes) {
    WriteBytes(Settings(), bytes);
    fs::last_write_time(Settings(), fs::file_time_type::clock::now() - std::chrono::hours(48));
  }

  // Starts the launcher with `args`, offscreen and without an X display unless `environment`
  // names others.
  Process Start(const std::vector<std::string>& args = {},
                std::map<std::string, std::string> environment = {}) {
    std::vector<std::string> env_texts;
    for (const auto& [name, value] : LauncherEnvironment(environment))
      env_texts.push_back(name + "=" + value);
    std::vector<std::string> argv{(dir_ / "launcher").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return Spawn(argv, env_texts, (dir_ / "stdout.txt").string(), (dir_ / "stderr.txt").string());
  }

  // The environment Start gives the launcher: this test's, offscreen and without an X display,
  // with `environment` over it.
  static std::map<std::string, std::string> LauncherEnvironment(
      const std::map<std::string, std::string>& environment) {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      const std::size_t equals = text.find('=');
      variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    variables.erase("DISPLAY");
    variables.erase("WAYLAND_DISPLAY");
    variables["QT_QPA_PLATFORM"] = "offscreen";
    for (const auto& [name, value] : environment) variables[name] = value;
    return variables;
  }

  Ended Run(const std::vector<std::string>& args = {}, std::map<std::string, std::string> environment = {}) {
    return Wait(Start(args, std::move(environment)));
  }

  // Waits until `path` exists; false when it did not come.
  static bool AwaitFile(const fs::path& path) {
    return test_support::WaitUntil([&] { return fs::exists(path); }, kPatience);
  }

  std::optional<stub::Report> GameReport() {
    const std::optional<std::string> bytes = test_support::WaitForBytes(dir_ / stub::kReportName, kPatience);
    if (!bytes) return std::nullopt;
    return stub::ReadReport(*bytes);
  }

  // The argv the game gets from the settings Ini(true) writes, followed by `passed_on`.
  std::vector<std::string> DesignedArgv(std::initializer_list<std::string> passed_on) const {
    std::vector<std::string> argv{(dir_ / kGame).string(),
                                  "-width",
                                  "1920",
                                  "-height",
                                  "1080",
                                  "-60fps",
                                  "-language",
                                  "english",
                                  "-vsync"};
    argv.insert(argv.end(), passed_on);
    return argv;
  }

  // Runs the launcher's window on the designed settings, with the game in place and a virtual
  // controller playing `script` (controller_script.h) from its first line.
  Ended RunWithController(std::string_view script) {
    AddModule();
    AddGame();
    WriteSettings(Ini(false));
    WriteBytes(dir_ / "controller.script", std::string(script));
    WriteBytes(dir_ / "go", "");
    return Run();
  }

  // The controls the focus moved to as the virtual controller played, repeats left out.
  std::vector<std::string> ControllerFocusWalk() const {
    return controller_script::FocusWalk(ReadBytes(dir_ / "controller.log"), "focus",
                                        [](const std::string& focus) { return focus; });
  }

  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::istringstream log(ReadBytes(dir_ / "interaction.log"));
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  const test_support::TempFolder folder_;
  const fs::path dir_ = folder_.FsPath();
};

const std::string kReportLine = "box\tcritical\t" + kTitle +
                                "\tList index (1) out of bounds.\\r\\n\\r\\nPress OK to ignore and risk "
                                "data "
                                "corruption.\\r\\nPress Abort to kill the program.\t&OK,Abort\t&OK\t&OK\t";
const std::string kWindowAt1920 =
    "visible=1 enabled=1 CheckBox1=0 CheckBox2=1 CheckBox3=1 CheckBox4=0 CheckBox5=0 CheckBox6=0 "
    "ComboBox1=1920 "
    "ComboBox2=60fps ComboBox3=english";

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

TEST_F(LauncherProcessTest, AutostartStartsTheGameWithItsArgumentsAndStoresTheSettings) {
  AddModule();
  AddGame();
  WriteSettings(Ini(true, "1920x1080", "\n"));

  const Ended launcher = Run({"-skipintro", "two words", "-x=\"q\""});
  ASSERT_TRUE(launcher.ended);
  ASSERT_EQ(launcher.exit_code, 0);

  const std::optional<stub::Report> game = GameReport();
  ASSERT_TRUE(game && game->complete);
  const std::vector<std::string> expected = DesignedArgv({"-skipintro", "two words", "-x=\"q\""});
  EXPECT_EQ(game->argv, expected);
  EXPECT_EQ(fs::path(game->cwd), dir_);
  EXPECT_EQ(ReadBytes(Settings()), Ini(true));         // rewritten as the launcher writes it
  EXPECT_FALSE(fs::exists(dir_ / "interaction.log"));  // no window and no box
}

TEST_F(LauncherProcessTest, AutostartNeedsNoWindowModule) {
  AddGame();  // and no libvorna_qt.so
  WriteSettings(Ini(true));

  const Ended launcher = Run();
  ASSERT_TRUE(launcher.ended);
  ASSERT_EQ(launcher.exit_code, 0);
  ASSERT_EQ(ReadBytes(dir_ / "stderr.txt"), "");  // no box it could not show
  const std::optional<stub::Report> game = GameReport();
  ASSERT_TRUE(game && game->complete);
}

// No X server holds an Autostart up by more than the Shift question's deadline: one that trickles
// its setup reply, a byte every 200 ms (Shift down, were it waited for), is given up on long before
// its reply is whole, and the game starts.
TEST_F(LauncherProcessTest, AutostartStartsTheGamePastAnXServerThatTricklesItsAnswer) {
  AddGame();  // and no window module: Shift seen held would need one
  WriteSettings(Ini(true));
  test_support::ScriptedDisplay display((dir_ / "X0").string(), sys::x11::kWidestKeycodes, true,
                                        test_support::Manner::kTrickledSetup);
  ASSERT_TRUE(display.Listening());

  const Ended launcher = Run({}, {{"DISPLAY", display.Name()}});
  ASSERT_TRUE(launcher.ended);
  ASSERT_EQ(launcher.exit_code, 0);
  const std::optional<stub::Report> game = GameReport();
  ASSERT_TRUE(game && game->complete) << ReadBytes(dir_ / "stderr.txt");
  display.Finish();
  EXPECT_GT(display.SlowBytesSent(), 0u) << "the launcher never asked";
  EXPECT_LT(display.SlowBytesSent(), display.SlowReplySize());
}

// The shipped module (which opens SDL at run time and links none of it: qt_module_links_no_sdl)
// loads SDL only once its window is up, and Autostart loads neither the module nor SDL. The dynamic
// loader itself reports what it loads, and map_watch.cpp notes each window map in the same stream.
TEST_F(LauncherProcessTest, AutostartLoadsNoControllerLibraryAndAWindowRunLoadsItOnlyAfterTheFirstMap) {
  if (x_server.Display().empty()) GTEST_SKIP() << "no X server";
  fs::copy_file(VORNA_SHIPPED_MODULE, dir_ / "libvorna_qt.so");
  AddGame();
  const std::map<std::string, std::string> watched = {{"LD_DEBUG", "files"},
                                                      {"LD_PRELOAD", VORNA_MAP_WATCH},
                                                      {"DISPLAY", x_server.Display()},
                                                      {"QT_QPA_PLATFORM", "xcb"}};
  WriteSettings(Ini(true));
  const Ended autostart = Run({}, watched);
  ASSERT_TRUE(autostart.ended);
  ASSERT_EQ(autostart.exit_code, 0);
  const std::optional<stub::Report> game = GameReport();
  ASSERT_TRUE(game && game->complete);
  const std::string loads = ReadBytes(dir_ / "stderr.txt");
  EXPECT_NE(loads.find("file=libc.so.6"), std::string::npos) << "the loader reported nothing";
  EXPECT_EQ(loads.find("libvorna_qt.so"), std::string::npos);
  EXPECT_EQ(loads.find("libSDL2"), std::string::npos);
  EXPECT_EQ(loads.find("map-watch: map"), std::string::npos);

  // The window: once the X server gives it the focus (there is no window manager to) it is the
  // active window and reads the controller.
  WriteSettings(Ini(false));
  fs::remove(dir_ / "stderr.txt");
  const Process window = Start({}, watched);
  const auto sdl_loaded = [&] {
    return ReadBytes(dir_ / "stderr.txt").find("file=libSDL2") != std::string::npos;
  };
  const bool mapped = test_support::WaitUntil(
      [&] {
        return ReadBytes(dir_ / "stderr.txt").find("map-watch: map") != std::string::npos || sdl_loaded();
      },
      kPatience);
  bool loaded = false;
  for (int attempt = 0; mapped && attempt < 3 && !loaded; ++attempt) {
    Wait(Spawn({"xdotool", "search", "--sync", "--onlyvisible", "--name", kTitle, "windowfocus"},
               {"DISPLAY=" + x_server.Display()}, "/dev/null", (dir_ / "xdotool.txt").string()));
    loaded = test_support::WaitUntil(sdl_loaded, std::chrono::seconds(5));
  }
  Stop(window);
  const std::string window_loads = ReadBytes(dir_ / "stderr.txt");
  ASSERT_TRUE(loaded) << "the window never loaded SDL; xdotool: " << ReadBytes(dir_ / "xdotool.txt");
  const std::size_t map = window_loads.find("map-watch: map");
  ASSERT_NE(map, std::string::npos) << "the watch saw no map";
  EXPECT_LT(map, window_loads.find("file=libSDL2")) << "SDL was loaded before the window was mapped";
}

// A game controller drives the real window: an SDL virtual controller plays the script of
// controller_script.h through the window's own SDL. The focus walks the whole tab order and back,
// Windowed is toggled, the second resolution taken from the opened list, and Start launches.
TEST_F(LauncherProcessTest, AControllerWalksTheTabOrderTogglesWindowedTakesAResolutionAndLaunches) {
  const Ended launcher = RunWithController(controller_script::kScript);
  ASSERT_TRUE(launcher.ended);
  ASSERT_EQ(launcher.exit_code, 0);
  const std::optional<stub::Report> game = GameReport();
  ASSERT_TRUE(game && game->complete) << ReadBytes(dir_ / "controller.log");
  std::vector<std::string> expected_argv{(dir_ / kGame).string()};
  std::istringstream arguments{std::string(controller_script::kGameArguments)};
  for (std::string word; arguments >> word;) expected_argv.push_back(word);
  EXPECT_EQ(game->argv, expected_argv);
  std::string stored = Ini(false, "1680x1050");
  stored.replace(stored.find("Windowed=0"), 10, "Windowed=1");
  EXPECT_EQ(ReadBytes(Settings()), stored);

  EXPECT_EQ(ControllerFocusWalk(), std::vector<std::string>(std::begin(controller_script::kFocusWalk),
                                                            std::end(controller_script::kFocusWalk)));
}

// A controller pulled out and plugged in again is taken up again: SDL detaches the virtual
// controller and attaches it as a new device, which the window opens; what is held as it comes back
// counts only once let go.
TEST_F(LauncherProcessTest, AControllerPulledOutAndPluggedInAgainIsTakenUpAgain) {
  const Ended launcher = RunWithController(controller_script::kReplugScript);
  ASSERT_TRUE(launcher.ended);
  ASSERT_EQ(launcher.exit_code, 0);
  const std::string log = ReadBytes(dir_ / "controller.log");
  const std::optional<stub::Report> game = GameReport();
  ASSERT_TRUE(game && game->complete) << log;
  EXPECT_EQ(game->argv, DesignedArgv({}));
  EXPECT_EQ(ReadBytes(Settings()), Ini(false)) << "A changed a setting";

  std::vector<std::string> plugging;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (StartsWith(line, "plug\t")) plugging.push_back(line);
  EXPECT_EQ(plugging, (std::vector<std::string>{"plug\t-\tCheckBox2\tout", "plug\t-\tCheckBox2\tin"})) << log;
  EXPECT_EQ(ControllerFocusWalk(), std::vector<std::string>(std::begin(controller_script::kReplugFocusWalk),
                                                            std::end(controller_script::kReplugFocusWalk)));
}

TEST_F(LauncherProcessTest, SecondLauncherEndsAtOnceAndLeavesTheSettingsAlone) {
  AddModule();
  AddGame();
  WriteSettings(Ini(false));
  Script("wait go\nclose\n");
  const Process first = Start();
  ASSERT_TRUE(AwaitFile(dir_ / "interaction.log"));  // the first one shows its window
  const std::string settings = ReadBytes(Settings());
  const auto stamp = fs::last_write_time(Settings());

  const Ended second = Run();
  ASSERT_TRUE(second.ended);
  ASSERT_EQ(second.exit_code, 0);
  EXPECT_EQ(ReadBytes(Settings()), settings);
  EXPECT_EQ(fs::last_write_time(Settings()), stamp);
  EXPECT_EQ(LogLines().size(), 1u);  // the second showed nothing
  EXPECT_FALSE(fs::exists(dir_ / stub::kReportName));
  EXPECT_EQ(waitpid(first.pid, nullptr, WNOHANG), 0);  // the first one still runs

  WriteBytes(dir_ / "go", "");
  const Ended ended = Wait(first);
  ASSERT_TRUE(ended.ended);
  ASSERT_EQ(ended.exit_code, 0);
}

TEST_F(LauncherProcessTest, ResolutionWithoutAnXIsReportedOkKeepsTheWindowAbortStoresNothing) {
  AddModule();
  AddGame();
  WriteSettings(Ini(false, "1920"));
  const std::string settings = ReadBytes(Settings());
  const auto stamp = fs::last_write_time(Settings());
  Script("click\nok\nstate\nclick\nabort\n");

  const Ended launcher = Run();
  ASSERT_TRUE(launcher.ended);
  ASSERT_EQ(launcher.exit_code, 0);

  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0], "shown\t" + kWindowAt1920);
  EXPECT_TRUE(StartsWith(log[1], kReportLine)) << log[1];
  EXPECT_EQ(log[2], "state\t" + kWindowAt1920);  // after OK: open and enabled
  EXPECT_TRUE(StartsWith(log[3], kReportLine)) << log[3];
  EXPECT_EQ(ReadBytes(Settings()), settings);  // Abort: nothing stored
  EXPECT_EQ(fs::last_write_time(Settings()), stamp);
  EXPECT_FALSE(fs::exists(dir_ / stub::kReportName));  // no game started
}

TEST_F(LauncherProcessTest, MissingGameShowsTheBoxWithTheWindowDisabledAndThenEnabled) {
  AddModule();
  Script("click\nok\nstate\nclose\n");

  const Ended launcher = Run();
  ASSERT_TRUE(launcher.ended);
  ASSERT_EQ(launcher.exit_code, 0);

  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_TRUE(StartsWith(log[1], "box\tcritical\t" + kCaption + "\t" + kGameMissing + "\tOK\tOK\tOK\t" +
                                     kWindowName +
                                     "\t"
                                     "visible=1 enabled=0 "))
      << log[1];
  EXPECT_TRUE(StartsWith(log[2], "state\tvisible=1 enabled=1 ")) << log[2];
  EXPECT_EQ(ReadBytes(Settings()), Ini(false));  // the first run created it, the close stored it
}

TEST_F(LauncherProcessTest, AutostartWithoutTheGameShowsTheBoxBeforeTheWindow) {
  AddModule();
  WriteSettings(Ini(true));
  Script("ok\nstate\nclose\n");

  const Ended launcher = Run();
  ASSERT_TRUE(launcher.ended);
  ASSERT_EQ(launcher.exit_code, 0);

  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "box\tcritical\t" + kCaption + "\t" + kGameMissing + "\tOK\tOK\tOK\tnone\twindow=none");
  EXPECT_TRUE(StartsWith(log[1], "shown\tvisible=1 enabled=1 ")) << log[1];
  EXPECT_NE(log[1].find(" CheckBox5=1 "), std::string::npos) << log[1];  // Autostart stays checked
  EXPECT_EQ(ReadBytes(Settings()), Ini(true));
}

TEST_F(LauncherProcessTest, MissingOrBrokenWindowModuleIsReportedOnStandardError) {
  struct ModuleCase {
    const char* name;
    std::optional<std::string> module_bytes;  // the module file's bytes; none: no module file
    const char* reason;
  };
  const ModuleCase cases[] = {
      {"missing", std::nullopt, "libvorna_qt.so: cannot open shared object file"},
      {"not a library", std::string("not a library\n"), "libvorna_qt.so: "},
      {"a library without the entry", ReadBytes(VORNA_NOT_A_MODULE),
       "undefined symbol: VornaCreateQtToolkit"},
  };
  for (const ModuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "libvorna_qt.so");
    fs::remove(dir_ / "stderr.txt");
    if (c.module_bytes) WriteBytes(dir_ / "libvorna_qt.so", *c.module_bytes);
    // No session bus: the desktop of whoever runs the tests gets no notification of these
    // (notification_test.py has a bus of its own for that).
    const Ended launcher = Run({}, {{"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", dir_.string()}});
    ASSERT_TRUE(launcher.ended);
    ASSERT_EQ(launcher.exit_code, 0);
    const std::string error = ReadBytes(dir_ / "stderr.txt");
    EXPECT_TRUE(StartsWith(error, "launcher: cannot load the window module: ")) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(LauncherProcessTest, AWindowThatCannotBeMadeEndsTheLauncherWithExitCodeZero) {
  // The module's toolkit raises from its start: no exception may cross into the launcher, whose
  // own C++ run time would end it with a crash, so the module's boundary ends it and says why.
  fs::copy_file(VORNA_THROWING_MODULE, dir_ / "libvorna_qt.so");
  WriteSettings(Ini(false));

  const Ended launcher = Run();
  ASSERT_TRUE(launcher.ended);
  EXPECT_EQ(launcher.exit_code, 0);
  EXPECT_EQ(ReadBytes(dir_ / "stderr.txt"), "launcher: the display refused the window\n");
  EXPECT_EQ(ReadBytes(Settings()), Ini(false));
}

TEST_F(LauncherProcessTest, ShiftHeldAtStartSkipsAutostart) {
  if (x_server.Display().empty()) GTEST_SKIP() << "no X server (Xvfb) to hold Shift on";
  AddModule();
  AddGame();
  WriteSettings(Ini(true));
  Script("state\nclose\n");

  // The server lets go of a key that a client pressed when that client disconnects, so xdotool
  // holds Shift and stays connected meanwhile. Whether the server has it is asked the way the
  // launcher asks. Getting a key held is this test's setup, not the launcher's behaviour: a client
  // that could not connect (seen now and then on a loaded machine) is started again.
  const std::optional<std::string> display =
      std::getenv("DISPLAY") ? std::optional<std::string>(std::getenv("DISPLAY")) : std::nullopt;
  setenv("DISPLAY", x_server.Display().c_str(), 1);
  Process shift;
  bool held = false;
  for (int attempt = 0; attempt < 3 && !held; ++attempt) {
    shift = Spawn({"xdotool", "keydown", "Shift_L", "sleep", "600"}, {"DISPLAY=" + x_server.Display()},
                  "/dev/null", (dir_ / "xdotool.txt").string());
    const auto give_up = std::chrono::steady_clock::now() + kPatience;
    while (!sys::ShiftHeld() && waitpid(shift.pid, nullptr, WNOHANG) == 0 &&
           std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    held = sys::ShiftHeld();
    if (!held) Stop(shift);
  }
  if (display)
    setenv("DISPLAY", display->c_str(), 1);
  else
    unsetenv("DISPLAY");
  // Clients inside this test's network namespace reach the server only through its socket file; an
  // X server started elsewhere in a namespace of its own may take that display number and remove
  // the file. That says nothing about the launcher.
  if (!held && !fs::exists("/tmp/.X11-unix/X" + x_server.Display().substr(1)))
    GTEST_SKIP() << "another process removed the socket of this test's X server";
  ASSERT_TRUE(held) << "xdotool could not hold Shift: " << ReadBytes(dir_ / "xdotool.txt");

  // On the X server's own platform this time, as on a desktop.
  const Ended launcher = Run({}, {{"DISPLAY", x_server.Display()}, {"QT_QPA_PLATFORM", "xcb"}});
  Stop(shift);
  ASSERT_TRUE(launcher.ended);
  ASSERT_EQ(launcher.exit_code, 0);

  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(StartsWith(log[0], "shown\tvisible=1 enabled=1 ")) << log[0];
  EXPECT_NE(log[1].find(" CheckBox5=1 "), std::string::npos) << log[1];  // Autostart stays on
  EXPECT_FALSE(fs::exists(dir_ / stub::kReportName));                    // and the game was not started
  EXPECT_EQ(ReadBytes(Settings()), Ini(true));
}

// The game's environment as a map of names to values.
std::map<std::string, std::string> GameEnvironment(const stub::Report& game) {
  std::map<std::string, std::string> variables;
  for (const std::string& entry : game.environment) {
    const std::size_t equals = entry.find('=');
    variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  return variables;
}

// VORNA_SHOW_LAUNCHER=1 skips Autostart for one run, where Shift cannot be asked as well as where it
// can. The variable is the launcher's alone: the game gets the launcher's environment without it
// and otherwise exactly as it was.
TEST_F(LauncherProcessTest, ShowLauncherVariableSkipsAutostartAndDoesNotReachTheGame) {
  AddModule();
  AddGame();
  struct Desktop {
    const char* what;
    std::map<std::string, std::string> environment;
  };
  std::vector<Desktop> desktops = {{"offscreen", {}}};
  if (!x_server.Display().empty())
    desktops.push_back({"X server", {{"DISPLAY", x_server.Display()}, {"QT_QPA_PLATFORM", "xcb"}}});
  for (Desktop& desktop : desktops) {
    SCOPED_TRACE(desktop.what);
    for (const char* name : {"interaction.log", "go", "stub_game.txt"}) fs::remove(dir_ / name);
    WriteSettings(Ini(true));
    const auto stamp = fs::last_write_time(Settings());
    Script("wait go\nclick\n");
    desktop.environment["VORNA_SHOW_LAUNCHER"] = "1";
    desktop.environment["VORNA_TEST_KEPT"] = "kept for the game";
    const Process launcher = Start({"-skipintro"}, desktop.environment);

    ASSERT_TRUE(AwaitFile(dir_ / "interaction.log"));
    const std::vector<std::string> shown = LogLines();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(StartsWith(shown[0], "shown\tvisible=1 enabled=1 ")) << shown[0];
    EXPECT_NE(shown[0].find(" CheckBox5=1 "), std::string::npos) << shown[0];  // Autostart stays on
    EXPECT_EQ(fs::last_write_time(Settings()), stamp) << "stored before the window closed";
    EXPECT_FALSE(fs::exists(dir_ / stub::kReportName)) << "the game was started";

    WriteBytes(dir_ / "go", "");  // Launch
    const Ended ended = Wait(launcher);
    ASSERT_TRUE(ended.ended);
    ASSERT_EQ(ended.exit_code, 0);
    const std::optional<stub::Report> game = GameReport();
    ASSERT_TRUE(game && game->complete);
    EXPECT_EQ(game->argv.back(), "-skipintro");
    std::map<std::string, std::string> expected = LauncherEnvironment(desktop.environment);
    expected.erase("VORNA_SHOW_LAUNCHER");
    EXPECT_EQ(GameEnvironment(*game), expected);
    EXPECT_EQ(ReadBytes(Settings()), Ini(true));  // stored by the close after Launch
  }
}

// Only the value 1 asks for the window; whatever else the variable holds, Autostart runs as usual
// (and the game does not get the variable either).
TEST_F(LauncherProcessTest, ShowLauncherVariableOtherThanOneLeavesAutostartAsItIs) {
  AddModule();
  AddGame();
  for (const char* value : {"0", "", "yes", " 1"}) {
    SCOPED_TRACE(std::string("VORNA_SHOW_LAUNCHER=\"") + value + "\"");
    fs::remove(dir_ / stub::kReportName);
    WriteSettings(Ini(true));
    const Ended launcher = Run({}, {{"VORNA_SHOW_LAUNCHER", value}});
    ASSERT_TRUE(launcher.ended);
    ASSERT_EQ(launcher.exit_code, 0);
    const std::optional<stub::Report> game = GameReport();
    ASSERT_TRUE(game && game->complete);
    EXPECT_EQ(game->Variable("VORNA_SHOW_LAUNCHER"), std::nullopt);
    EXPECT_FALSE(fs::exists(dir_ / "interaction.log"));  // no window and no box
  }
}

// A desktop that starts the launcher from its menu gives it a startup token (DESKTOP_STARTUP_ID on X,
// XDG_ACTIVATION_TOKEN on Wayland), which Qt's platform plugin reads as it is made and may take out
// of the environment (Qt's X plugin does; the window hands the token on to end the launch's
// feedback). The C
// library allows no change of the environment while another thread reads it, as the thread that
// reads the fonts beside Qt's start does. The launcher's environment with the token and
// environment_watch.cpp preloaded, which writes to `log` what changed the environment and when.
std::map<std::string, std::string> WatchedEnvironment(std::map<std::string, std::string> session,
                                                      const std::string& token_variable,
                                                      const fs::path& log) {
  session[token_variable] = "vorna-test_TIME0";
  session["LD_PRELOAD"] = VORNA_ENVIRONMENT_WATCH;
  session["VORNA_ENVIRONMENT_LOG"] = log.string();
  return session;
}

// The lines of the watch's `log` (environment_watch.cpp). Nothing changed the environment while the
// fonts were read on their own thread.
std::vector<std::string> ExpectNoChangeWhileTheFontsAreRead(const fs::path& log) {
  std::vector<std::string> events;
  std::istringstream text(ReadBytes(log));
  for (std::string line; std::getline(text, line);) events.push_back(line);
  const auto begin = std::find(events.begin(), events.end(), "fonts begin");
  const auto end = std::find(events.begin(), events.end(), "fonts end");
  EXPECT_NE(begin, events.end()) << "the fonts were not read on a thread of their own";
  EXPECT_NE(end, events.end());
  if (begin < end) {
    EXPECT_EQ(std::vector<std::string>(begin + 1, end), std::vector<std::string>{}) << ReadBytes(log);
  }
  return events;
}

TEST_F(LauncherProcessTest, NoEnvironmentChangeRacesTheFontThreadAndQtStillTakesTheStartupToken) {
  if (x_server.Display().empty()) GTEST_SKIP() << "no X server";
  AddModule();
  AddGame();
  WriteSettings(Ini(false));
  Script("close\n");
  const fs::path log = dir_ / "environment.log";
  const Ended launcher =
      Run({}, WatchedEnvironment({{"DISPLAY", x_server.Display()}, {"QT_QPA_PLATFORM", "xcb"}},
                                 "DESKTOP_STARTUP_ID", log));
  ASSERT_TRUE(launcher.ended);
  EXPECT_EQ(launcher.exit_code, 0);
  ASSERT_EQ(LogLines().size(), 1u);  // the window was shown
  const std::vector<std::string> events = ExpectNoChangeWhileTheFontsAreRead(log);
  // Qt still found the token there: it takes it out once it has read it.
  EXPECT_NE(std::find(events.begin(), events.end(), "unsetenv DESKTOP_STARTUP_ID"), events.end())
      << ReadBytes(log);
}

// The launcher on this test's X server with the window module it ships with, driven through the
// server's input as a player drives it (xdotool); every start of the game counted.
class PlayerInputTest : public LauncherProcessTest {
 protected:
  struct Window {
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;  // on the screen
  };

  void SetUp() override {
    LauncherProcessTest::SetUp();
    if (x_server.Display().empty()) GTEST_SKIP() << "no X server (Xvfb) to give input on";
    fs::copy_file(VORNA_BUILD_DIR "/libvorna_qt.so", dir_ / "libvorna_qt.so");
  }

  Process StartOnX() { return Start({}, {{"DISPLAY", x_server.Display()}, {"QT_QPA_PLATFORM", "xcb"}}); }

  // Runs xdotool with `args` to its end; answers what it wrote.
  std::string Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    const fs::path out = dir_ / "xdotool.out";
    fs::remove(out);
    Wait(Spawn(args, {"DISPLAY=" + x_server.Display()}, out.string(), (dir_ / "xdotool.err").string()));
    return ReadBytes(out);
  }

  // The launcher window, once it is on the screen.
  std::optional<Window> AwaitWindow() {
    const std::string title = "^" + std::string(launch::kWindowTitle) + "$";
    Window window;
    window.id = Xdotool({"search", "--sync", "--onlyvisible", "--name", title});
    window.id = window.id.substr(0, window.id.find('\n'));
    if (window.id.empty()) return std::nullopt;
    std::istringstream shell(Xdotool({"getwindowgeometry", "--shell", window.id}));
    for (std::string line; std::getline(shell, line);) {
      const std::size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      const int value = std::atoi(line.c_str() + equals + 1);
      const std::string name = line.substr(0, equals);
      if (name == "X") window.x = value;
      if (name == "Y") window.y = value;
      if (name == "WIDTH") window.width = value;
      if (name == "HEIGHT") window.height = value;
    }
    if (window.width <= 0) return std::nullopt;
    return window;
  }

  // Clients inside this test's network namespace reach the server only through its socket file;
  // an X server started elsewhere in a namespace of its own may take the display number and remove
  // the file. That says nothing about the launcher.
  static bool ServerSocketGone() { return !fs::exists("/tmp/.X11-unix/X" + x_server.Display().substr(1)); }

  // The middle of Launch on the screen: the window is the designed one at one factor.
  static std::vector<std::string> LaunchCentre(const Window& window) {
    const double factor = static_cast<double>(window.width) / ui::kClientWidth;
    const ui::ControlLayout& button = ui::kLayout[ui::kLaunchButton];
    return {std::to_string(window.x + static_cast<int>((button.left + button.width / 2.0) * factor)),
            std::to_string(window.y + static_cast<int>((button.top + button.height / 2.0) * factor))};
  }

  // Waits until no game started from this folder runs any more, so that every start has counted.
  bool AwaitGamesEnded() const {
    const fs::path game = dir_ / launch::kGameFileName;
    return test_support::WaitUntil(
        [&] {
          for (const auto& entry : fs::directory_iterator("/proc")) {
            std::error_code error;
            if (fs::read_symlink(entry.path() / "exe", error) == game) return false;
          }
          return true;
        },
        kPatience);
  }
};

// A worn mouse button bounces: one press reaches the system as two clicks a millisecond apart. A key
// pressed twice quickly is the same for the keyboard. Either way the game starts once, and the
// settings are stored once, as the launcher ends.
TEST_F(PlayerInputTest, LaunchPressedTwiceQuicklyStartsTheGameOnce) {
  struct Case {
    const char* what;
    std::function<std::vector<std::string>(const Window&)> input;
  };
  const Case cases[] = {
      {"two clicks 1 ms apart",
       [](const Window& window) {
         std::vector<std::string> input{"mousemove"};
         for (const std::string& coordinate : LaunchCentre(window)) input.push_back(coordinate);
         for (const char* word : {"click", "--repeat", "2", "--delay", "1", "1"}) input.push_back(word);
         return input;
       }},
      // The focus starts on the first control; Launch is the last in the tab order.
      {"Enter twice 1 ms apart on the focused button",
       [](const Window& window) {
         return std::vector<std::string>{"windowfocus", "--sync",  window.id, "key",    "shift+Tab",
                                         "key",         "--delay", "1",       "Return", "Return"};
       }},
  };
  AddGame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / stub::kStartsName);
    WriteSettings(Ini(false, "1280x720"));
    const Process launcher = StartOnX();
    const std::optional<Window> window = AwaitWindow();
    if (!window && ServerSocketGone()) GTEST_SKIP() << "another process removed the X server's socket";
    ASSERT_TRUE(window) << "the window did not show";
    Xdotool(c.input(*window));
    const Ended ended = Wait(launcher);
    ASSERT_TRUE(ended.ended);
    EXPECT_EQ(ended.exit_code, 0);
    ASSERT_TRUE(AwaitGamesEnded());
    EXPECT_EQ(stub::StartsBeside(dir_), 1);
    EXPECT_EQ(ReadBytes(Settings()), Ini(false, "1280x720"));
  }
}

// Random clicks, double clicks and keys anywhere on the window (and on its boxes, which open over
// it), with and without the game. Whatever they do, the launcher ends with exit code 0 or still
// runs, starts the game at most once, and leaves a whole settings file. VORNA_RANDOM_SEED replays
// the seed that a failure printed.
TEST_F(PlayerInputTest, RandomInputStartsTheGameAtMostOnceAndLeavesTheSettingsWhole) {
  const unsigned seed = test_support::RandomInputSeed();
  std::mt19937 random(seed);
  const char* const keys[] = {"Tab",  "shift+Tab", "space",     "Return", "Escape", "Up",
                              "Down", "F4",        "BackSpace", "1",      "x",      "alt+o"};
  for (int run = 0; run < 4; ++run) {
    const bool game = run % 2 == 0;
    SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run) +
                 (game ? ", with the game" : ", without the game"));
    for (const fs::path& name : {fs::path(stub::kStartsName), fs::path(stub::kReportName),
                                 fs::path(launch::kGameFileName), Settings().filename()})
      fs::remove(dir_ / name);
    if (game) AddGame();
    WriteSettings(Ini(false));
    const Process launcher = StartOnX();
    const std::optional<Window> window = AwaitWindow();
    if (!window && ServerSocketGone()) GTEST_SKIP() << "another process removed the X server's socket";
    ASSERT_TRUE(window) << "the window did not show";

    std::vector<std::string> input;
    const auto number = [&](int low, int high) {
      return std::to_string(std::uniform_int_distribution<int>(low, high)(random));
    };
    // xdotool waits its --delay after each click and key; the waits between the actions are the
    // test's own.
    for (int action = 0; action < 300; ++action) {
      const int kind = std::uniform_int_distribution<int>(0, 9)(random);
      if (kind < 5) {
        input.insert(input.end(), {"mousemove", number(window->x, window->x + window->width - 1),
                                   number(window->y, window->y + window->height - 1), "click", "--delay"});
        if (kind == 4)
          input.insert(input.end(), {number(1, 40), "--repeat", "2"});
        else
          input.push_back("1");
        input.push_back("1");
      } else {
        input.insert(input.end(),
                     {"key", "--delay", "1",
                      keys[std::uniform_int_distribution<std::size_t>(0, std::size(keys) - 1)(random)]});
      }
      input.insert(input.end(), {"sleep", "0.0" + number(0, 1) + number(0, 9)});
    }
    Xdotool(input);

    int status = 0;
    if (waitpid(launcher.pid, &status, WNOHANG) == launcher.pid) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    } else {
      Stop(launcher);  // still running: allowed; a store ends whole even then
    }
    ASSERT_TRUE(AwaitGamesEnded());
    EXPECT_LE(stub::StartsBeside(dir_), game ? 1 : 0);
    if (fs::exists(Settings())) {
      EXPECT_TRUE(test_support::IsWholeSettingsFile(ReadBytes(Settings()))) << ReadBytes(Settings());
    }
  }
}

// The launcher on a Wayland session: a compositor of the test's own, the launcher as a desktop
// starts it (WAYLAND_DISPLAY, an X display for X clients, XDG_SESSION_TYPE; no QT_QPA_PLATFORM, so
// Qt picks its platform itself).
class WaylandSessionTest : public LauncherProcessTest {
 protected:
  void TearDown() override {
    compositor_.End();
    if (HasFailure()) std::fprintf(stderr, "--- weston.log\n%s", compositor_.Log().c_str());
    LauncherProcessTest::TearDown();
  }
  void StartCompositor(const Compositor::Options& options) {
    ASSERT_TRUE(compositor_.Start(dir_ / "compositor", options)) << compositor_.Log();
  }
  std::map<std::string, std::string> Session(std::map<std::string, std::string> more = {}) const {
    std::map<std::string, std::string> variables = compositor_.ClientVariables();
    variables["XDG_SESSION_TYPE"] = "wayland";
    variables["QT_QPA_PLATFORM"] = "";  // as unset, for Qt
    for (const auto& [name, value] : more) variables[name] = value;
    return variables;
  }
  // The protocol lines of the xdg_toplevel objects the clients made, by their object: everything
  // asked of each (set_title("TITLE"), ...), in order.
  std::vector<std::vector<std::string>> Toplevels() const {
    std::vector<std::vector<std::string>> toplevels;
    std::map<std::string, std::size_t> index;  // "client xdg_toplevel@N" -> its entry
    std::istringstream lines(compositor_.Protocol());
    for (std::string line; std::getline(lines, line);) {
      const std::size_t client_at = line.find(" client ");
      const std::size_t request_at = line.find(" rq xdg_toplevel@");
      if (client_at == std::string::npos || request_at == std::string::npos) continue;
      const std::string client = line.substr(client_at + 8, line.find(' ', client_at + 8) - client_at - 8);
      const std::size_t object_end = line.find('.', request_at);
      const std::string key = client + " " + line.substr(request_at + 4, object_end - request_at - 4);
      if (!index.count(key)) {
        index[key] = toplevels.size();
        toplevels.emplace_back();
      }
      toplevels[index[key]].push_back(line.substr(object_end + 1));
    }
    return toplevels;
  }
  // The requests that give a toplevel the launcher's app id and a title.
  static std::string AppId() { return "set_app_id(\"" + kDesktop + "\")"; }
  static std::string SetTitle(const std::string& title) { return "set_title(\"" + title + "\")"; }
  static bool Asked(const std::vector<std::string>& requests, const std::string& request) {
    return std::find(requests.begin(), requests.end(), request) != requests.end();
  }

  Compositor compositor_;
};

// Autostart on a Wayland session whose compositor starts Xwayland on demand: the game starts as
// always, and the launcher asks no X server about Shift, so Xwayland is never started.
TEST_F(WaylandSessionTest, AutostartStartsTheGameAndNoXServer) {
  ASSERT_NO_FATAL_FAILURE(StartCompositor({.xwayland = true, .x_display = {}}));
  ASSERT_FALSE(compositor_.XDisplay().empty());
  AddModule();
  AddGame();
  WriteSettings(Ini(true));

  const Ended launcher = Run({"-skipintro"}, Session());
  ASSERT_TRUE(launcher.ended);
  ASSERT_EQ(launcher.exit_code, 0);
  const std::optional<stub::Report> game = GameReport();
  ASSERT_TRUE(game && game->complete);
  const std::vector<std::string> expected = DesignedArgv({"-skipintro"});
  EXPECT_EQ(game->argv, expected);
  EXPECT_FALSE(fs::exists(dir_ / "interaction.log"));
  // Any connection to weston's X display makes it start Xwayland.
  EXPECT_FALSE(compositor_.XwaylandStarted()) << "the launcher connected to the X display";

  // Control: an X client on the same display does start it.
  const Ended x_client = Wait(Spawn({"xdpyinfo"}, compositor_.ClientEnvironment()));
  ASSERT_TRUE(x_client.ended);
  EXPECT_TRUE(test_support::WaitUntil([&] { return compositor_.XwaylandStarted(); }, kPatience));
}

// VORNA_SHOW_LAUNCHER=1 on a Wayland session: the window maps natively with its app id and title at
// the output's scale, asks for one fixed size, nothing is stored while it is open, and Launch
// pressed through the compositor's seat starts the game without the variable.
TEST_F(WaylandSessionTest, ShowLauncherMapsTheNativeWindowAndLaunchThroughTheSeatStartsTheGame) {
  // An X server of its own: windows of earlier tests leave the shared one's focus where they were.
  XServer seat_server;
  seat_server.Start();
  if (seat_server.Display().empty()) GTEST_SKIP() << "no X server (Xvfb) for weston's seat";
  ASSERT_NO_FATAL_FAILURE(StartCompositor({.scale = 2, .x_display = seat_server.Display()}));
  AddModule();
  AddGame();
  WriteSettings(Ini(true));
  const auto stamp = fs::last_write_time(Settings());
  const Process launcher =
      Start({}, Session({{"VORNA_SHOW_LAUNCHER", "1"}, {"VORNA_TEST_KEPT", "kept for the game"}}));
  ASSERT_TRUE(AwaitFile(dir_ / "interaction.log"));
  // Mapped: the window's first buffer committed after its toplevel was made.
  ASSERT_TRUE(test_support::WaitUntil(
      [&] {
        const std::string protocol = compositor_.Protocol();
        const std::size_t toplevel = protocol.find(AppId());
        return toplevel != std::string::npos &&
               protocol.find(".attach(wl_buffer@", toplevel) != std::string::npos;
      },
      kPatience));

  const std::vector<std::vector<std::string>> toplevels = Toplevels();
  ASSERT_EQ(toplevels.size(), 1u) << compositor_.Protocol();
  const std::vector<std::string>& window = toplevels[0];
  EXPECT_TRUE(Asked(window, AppId()));
  EXPECT_TRUE(Asked(window, SetTitle(kTitle)));
  EXPECT_FALSE(Asked(window, "set_maximized()"));
  // One size, the least and the most alike: nothing for the compositor to maximise to.
  std::string min_size, max_size;
  for (const std::string& request : window) {
    if (request.rfind("set_min_size(", 0) == 0) min_size = request.substr(12);
    if (request.rfind("set_max_size(", 0) == 0) max_size = request.substr(12);
  }
  EXPECT_FALSE(min_size.empty());
  EXPECT_EQ(min_size, max_size);
  EXPECT_NE(compositor_.Protocol().find(".set_buffer_scale(2)"), std::string::npos)
      << "not at the output's scale";
  EXPECT_EQ(fs::last_write_time(Settings()), stamp) << "stored before the window closed";
  EXPECT_FALSE(fs::exists(dir_ / stub::kReportName)) << "the game was started";

  // The pointer into weston's output gives its seat the X keyboard; once the window has the keyboard
  // (its focus on the first control), Launch is one Shift+Tab back in the tab order.
  const std::vector<std::string> x_environment{"DISPLAY=" + seat_server.Display()};
  Wait(Spawn({"xdotool", "mousemove", "5", "5"}, x_environment));
  ASSERT_TRUE(test_support::WaitUntil(
      [&] {
        const std::string protocol = compositor_.Protocol();
        const std::size_t toplevel = protocol.find(AppId());
        const std::size_t enter = protocol.find(".enter(", protocol.find("ev wl_keyboard@", toplevel));
        return enter != std::string::npos;
      },
      kPatience))
      << "the window never got the keyboard";
  Wait(Spawn({"xdotool", "sleep", "0.3", "key", "--delay", "100", "shift+Tab", "space"}, x_environment));
  const Ended ended = Wait(launcher);
  ASSERT_TRUE(ended.ended);
  ASSERT_EQ(ended.exit_code, 0);
  const std::optional<stub::Report> game = GameReport();
  ASSERT_TRUE(game && game->complete);
  EXPECT_EQ(game->Variable("VORNA_SHOW_LAUNCHER"), std::nullopt);
  EXPECT_EQ(game->Variable("VORNA_TEST_KEPT"), "kept for the game");
  EXPECT_EQ(game->Variable("WAYLAND_DISPLAY"), compositor_.Socket());
  EXPECT_EQ(ReadBytes(Settings()), Ini(true));
  compositor_.End();  // before its X server; on an early return both end with this test process
  seat_server.End();
}

// The missing-game box is transient for the launcher window, so the compositor places it over the
// window, and carries the launcher's title.
TEST_F(WaylandSessionTest, TheMissingGameBoxIsTransientForTheWindow) {
  ASSERT_NO_FATAL_FAILURE(StartCompositor({}));
  AddModule();
  WriteSettings(Ini(false));
  Script("click\nok\nclose\n");
  const Ended launcher = Run({}, Session());
  ASSERT_TRUE(launcher.ended);
  ASSERT_EQ(launcher.exit_code, 0);
  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(StartsWith(
      log[1], "box\tcritical\t" + kCaption + "\t" + kGameMissing + "\tOK\tOK\tOK\t" + kWindowName + "\t"))
      << log[1];

  const std::vector<std::vector<std::string>> toplevels = Toplevels();
  ASSERT_EQ(toplevels.size(), 2u) << compositor_.Protocol();
  const std::string protocol = compositor_.Protocol();
  // The window's toplevel object, named as the box's set_parent names it.
  const std::size_t window_at = protocol.find(AppId());
  ASSERT_NE(window_at, std::string::npos);
  const std::size_t object_at = protocol.rfind("xdg_toplevel@", window_at);
  const std::string window_object = protocol.substr(object_at, protocol.find('.', object_at) - object_at);
  EXPECT_TRUE(Asked(toplevels[1], "set_parent(" + window_object + ")")) << window_object;
  EXPECT_TRUE(Asked(toplevels[1], SetTitle(kCaption)));
}

// The same on a Wayland session, with its token (which Qt 6.4 leaves in the environment here).
TEST_F(WaylandSessionTest, NoEnvironmentChangeRacesTheFontThread) {
  ASSERT_NO_FATAL_FAILURE(StartCompositor({}));
  AddModule();
  AddGame();
  WriteSettings(Ini(false));
  Script("close\n");
  const fs::path log = dir_ / "environment.log";
  const Ended launcher = Run({}, WatchedEnvironment(Session(), "XDG_ACTIVATION_TOKEN", log));
  ASSERT_TRUE(launcher.ended);
  EXPECT_EQ(launcher.exit_code, 0);
  ASSERT_EQ(LogLines().size(), 1u);  // the window was shown
  ExpectNoChangeWhileTheFontsAreRead(log);
}

// ---- installs the player may not write ----

// Where the launcher is installed and who runs it. The player is the unprivileged user 65534
// (root passes every permission check, so a test run as root would prove nothing), except on the
// read-only mount, which refuses even root: there the launcher runs in a mount namespace of its own
// in which its folder is bound read-only.
enum class Install {
  Writable,       // a folder the player may write (a Steam library, a USB stick): as before
  NotOwned,       // root's folder, closed to the player (a system package, Program Files)
  ReadOnlyMount,  // a read-only file system (AppImage, Flatpak's /app)
};

constexpr const char* kPlayerUid = "65534";

class InstalledLauncherTest : public LauncherProcessTest, public testing::WithParamInterface<Install> {
 protected:
  void SetUp() override {
    LauncherProcessTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "giving the folder to root and running as another user needs root";
    // The player's own folders and the game, which records its start beside itself, lie outside the
    // install: the launcher finds the game through a link.
    std::string pattern = (fs::temp_directory_path() / "vorna-player-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    outside_ = pattern;
    outside_leftover_ = test_support::Leftovers::AddFolder(outside_);
    fs::create_directories(outside_ / "game");
    fs::permissions(outside_, fs::perms::all);
    fs::permissions(outside_ / "game", fs::perms::all);
    fs::copy_file(VORNA_STUB_GAME, outside_ / "game" / kGame);
    fs::create_symlink(outside_ / "game" / kGame, dir_ / kGame);
    fs::copy_file(VORNA_SCRIPTED_MODULE, dir_ / "libvorna_qt.so");
    // What the scripted module writes beside itself: a file there already, open to the player, and
    // on the read-only mount a writable mount of its own.
    WriteBytes(dir_ / "interaction.log", "");
    fs::permissions(
        dir_ / "interaction.log",
        fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
    fs::permissions(dir_, GetParam() == Install::Writable
                              ? fs::perms::all
                              : fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    if (GetParam() == Install::ReadOnlyMount) {
      const Ended probe = Wait(Spawn({"unshare", "--mount", "--propagation", "private", "true"}, {}));
      if (!probe.ended || probe.exit_code != 0) GTEST_SKIP() << "no mount namespace here";
    }
  }
  void TearDown() override {
    if (!outside_.empty()) {
      fs::remove_all(outside_);
      test_support::Leftovers::Remove(outside_leftover_);
    }
    LauncherProcessTest::TearDown();
  }

  // The player's own settings file: $XDG_CONFIG_HOME, the desktop name, the settings file's name.
  fs::path PlayerSettings() const { return outside_ / "config" / kDesktop / "launcher.ini"; }
  fs::path GameFolder() const { return outside_ / "game"; }
  bool ClosedInstall() const { return GetParam() != Install::Writable; }
  // Where the settings are kept for this install.
  fs::path KeptSettings() const { return ClosedInstall() ? PlayerSettings() : Settings(); }

  // Runs the launcher as the player of this install, with the script `steps`; interaction.log is
  // emptied first. With `other`: the launcher installed there instead, in a folder the player may
  // write.
  Ended RunInstalled(const std::string& steps, const fs::path& other = {}) {
    const fs::path folder = other.empty() ? dir_ : other;
    WriteBytes(folder / "interaction.script", steps);
    WriteBytes(folder / "interaction.log", "");
    const std::string launcher = (folder / "launcher").string();
    std::vector<std::string> argv;
    if (other.empty() && GetParam() == Install::ReadOnlyMount) {
      argv = {"unshare",
              "--mount",
              "--propagation",
              "private",
              "sh",
              "-c",
              "mount --bind \"$1\" \"$1\" && mount --bind \"$1/interaction.log\" \"$1/interaction.log\" && "
              "mount -o remount,bind,ro \"$1\" && exec \"$2\"",
              "sh",
              dir_.string(),
              launcher};
    } else {
      argv = {"setpriv", std::string("--reuid=") + kPlayerUid, std::string("--regid=") + kPlayerUid,
              "--clear-groups", launcher};
    }
    std::vector<std::string> env_texts;
    for (const auto& [name, value] : LauncherEnvironment(
             {{"XDG_CONFIG_HOME", (outside_ / "config").string()}, {"HOME", (outside_ / "home").string()}}))
      env_texts.push_back(name + "=" + value);
    return Wait(
        Spawn(argv, env_texts, (outside_ / "stdout.txt").string(), (outside_ / "stderr.txt").string()));
  }

  // The box lines of the last run's log: the reports and boxes it showed.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> boxes;
    for (const std::string& line : LogLines())
      if (StartsWith(line, "box\t")) boxes.push_back(line);
    return boxes;
  }

  fs::path outside_;
  test_support::Leftovers::Id outside_leftover_ = 0;
};

TEST_P(InstalledLauncherTest, FirstStartShowsTheWindowWithoutAReportAndAChangeIsThereAtTheNextStart) {
  const Ended first = RunInstalled("state\ntoggle CheckBox1\nclose\n");
  ASSERT_TRUE(first.ended);
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{}) << ReadBytes(outside_ / "stderr.txt");
  ASSERT_EQ(LogLines().size(), 2u);
  EXPECT_NE(LogLines()[1].find(" CheckBox1=0 "), std::string::npos) << LogLines()[1];
  ASSERT_TRUE(fs::exists(KeptSettings()));
  if (ClosedInstall()) {
    EXPECT_FALSE(fs::exists(Settings())) << "nothing is written beside the launcher";
  } else {
    EXPECT_FALSE(fs::exists(outside_ / "config")) << "nothing in the player's folder";
  }

  const Ended second = RunInstalled("state\nclose\n");
  ASSERT_TRUE(second.ended);
  EXPECT_EQ(second.exit_code, 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{});
  ASSERT_EQ(LogLines().size(), 2u);
  EXPECT_NE(LogLines()[1].find(" CheckBox1=1 "), std::string::npos)
      << "the change was kept: " << LogLines()[1];
}

TEST_P(InstalledLauncherTest, LaunchStartsTheGameOnceAndTheLauncherEnds) {
  const Ended launcher = RunInstalled("click\n");
  ASSERT_TRUE(launcher.ended);
  EXPECT_EQ(launcher.exit_code, 0);
  EXPECT_EQ(Boxes(), std::vector<std::string>{}) << ReadBytes(outside_ / "stderr.txt");
  ASSERT_TRUE(
      test_support::WaitUntil([&] { return fs::exists(GameFolder() / stub::kReportName); }, kPatience));
  EXPECT_EQ(stub::StartsBeside(GameFolder()), 1);
  EXPECT_EQ(ReadBytes(KeptSettings()), Ini(false));
}

TEST_P(InstalledLauncherTest, AShippedReadOnlyFileWithAutostartStartsTheGameWithItsValues) {
  const std::string shipped = Ini(true, "1280x720");
  WriteBytes(Settings(), shipped);
  fs::permissions(Settings(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Where the folder takes new files, the store's report comes after the start, and again at the
  // next close, which only Abort ends.
  const Ended launcher = RunInstalled(ClosedInstall() ? "" : "ok\nclose\nabort\n");
  ASSERT_TRUE(launcher.ended);
  EXPECT_EQ(launcher.exit_code, 0);
  const std::optional<std::string> report =
      test_support::WaitForBytes(GameFolder() / stub::kReportName, kPatience);
  ASSERT_TRUE(report);
  const std::vector<std::string> argv = stub::ReadReport(*report).argv;
  ASSERT_GE(argv.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(argv.begin() + 1, argv.begin() + 5),
            (std::vector<std::string>{"-width", "1280", "-height", "720"}));
  EXPECT_EQ(ReadBytes(Settings()), shipped) << "the shipped file is never changed";
  if (ClosedInstall()) {
    EXPECT_EQ(LogLines(), std::vector<std::string>{}) << "no window and no report";
    EXPECT_EQ(ReadBytes(PlayerSettings()), shipped) << "its values are the player's from now on";
  } else {
    // A read-only file in a folder the player may write is reported as before.
    ASSERT_EQ(Boxes().size(), 2u);
    for (const std::string& box : Boxes())
      EXPECT_NE(box.find("Unable to create file"), std::string::npos) << box;
    EXPECT_FALSE(fs::exists(outside_ / "config")) << "nothing in the player's folder";
  }
}

// Two installs of the game share the player's folder: this one, and a second one in a folder the
// player may write (a Steam library, an unpacked tarball). Taking turns, each keeps its own choices:
// the second one reads and writes its own file, never the player's file that a closed install keeps.
TEST_P(InstalledLauncherTest, TwoInstallsKeepTheirOwnChoices) {
  const fs::path second = outside_ / "library";
  fs::create_directories(second);
  fs::copy_file(VORNA_BUILD_DIR "/launcher", second / "launcher");
  fs::copy_file(VORNA_SCRIPTED_MODULE, second / "libvorna_qt.so");
  fs::create_symlink(GameFolder() / kGame, second / kGame);
  WriteBytes(second / "launcher.ini", Ini(false, "1280x720"));
  WriteBytes(second / "interaction.log", "");
  // The player's install: the folder and its files are the player's.
  for (const fs::path& path : {second, second / "launcher.ini", second / "interaction.log"})
    ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path;
  const auto state_of = [](const fs::path& folder) {
    std::istringstream log(ReadBytes(folder / "interaction.log"));
    std::string line;
    std::getline(log, line);
    return line;
  };

  ASSERT_TRUE(RunInstalled("toggle CheckBox1\nclose\n").ended);
  ASSERT_TRUE(fs::exists(KeptSettings()));
  // The player's files are the player's, also where this install ran as root (the read-only mount).
  if (fs::exists(outside_ / "config")) {
    ASSERT_EQ(::lchown((outside_ / "config").c_str(), 65534, 65534), 0);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(outside_ / "config"))
      ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
  }
  const std::optional<std::string> players =
      ClosedInstall() ? std::optional(ReadBytes(PlayerSettings())) : std::nullopt;
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE(turn);
    ASSERT_TRUE(RunInstalled("state\nclose\n", second).ended);
    EXPECT_NE(state_of(second).find(" CheckBox1=0 "), std::string::npos) << state_of(second);
    EXPECT_NE(state_of(second).find(" ComboBox1=1280x720 "), std::string::npos) << state_of(second);
    EXPECT_EQ(ReadBytes(second / "launcher.ini"), Ini(false, "1280x720"));
    if (players)
      EXPECT_EQ(ReadBytes(PlayerSettings()), *players) << "the player's file is not the second install's";
    else
      EXPECT_FALSE(fs::exists(outside_ / "config")) << "nothing in the player's folder";

    ASSERT_TRUE(RunInstalled("state\nclose\n").ended);
    EXPECT_NE(state_of(dir_).find(" CheckBox1=1 "), std::string::npos) << state_of(dir_);
    EXPECT_NE(state_of(dir_).find(" ComboBox1=1920x1080 "), std::string::npos) << state_of(dir_);
  }
}

INSTANTIATE_TEST_SUITE_P(Installs, InstalledLauncherTest,
                         testing::Values(Install::Writable, Install::NotOwned, Install::ReadOnlyMount),
                         [](const testing::TestParamInfo<Install>& install) {
                           switch (install.param) {
                             case Install::Writable:
                               return std::string("WritableFolder");
                             case Install::NotOwned:
                               return std::string("FolderOfRoot");
                             case Install::ReadOnlyMount:
                               return std::string("ReadOnlyMount");
                           }
                           return std::string();
                         });

}  // namespace
