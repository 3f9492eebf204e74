// The launcher driven with a game controller, end to end: a scripted XInput DLL installed as the
// system's xinput1_4.dll of the test prefix (with a native override, so the shipping launcher loads
// it exactly as it would the system's) plays tests/ui/controller_script.h against the real window.
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "launch/product.h"
#include "support/temp_folder.h"
#include "tools/stub_report.h"
#include "ui/controller_script.h"
#include "ui/win32/controller_input.h"
#include "ui/win32/launcher_fixture.h"

namespace driver {
namespace {

// The scripted DLL built for the launcher under test, and the system folder its loader searches.
bool Launcher32Bit() { return Is32BitProgram(LauncherExe()); }

fs::path ScriptedXInput() {
  return BuildPath(Launcher32Bit() ? VORNA_SCRIPTED_XINPUT_I686 : VORNA_SCRIPTED_XINPUT);
}

fs::path SystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length =
      Launcher32Bit() ? GetSystemWow64DirectoryW(folder, MAX_PATH) : GetSystemDirectoryW(folder, MAX_PATH);
  return fs::path(std::wstring(folder, length));
}

class ControllerTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    if (IsSkipped()) return;
    installed_ = SystemFolder() / L"xinput1_4.dll";
    saved_ = folder_.Outside() / L"xinput1_4.dll.saved";
    if (fs::exists(installed_)) fs::copy_file(installed_, saved_);
    ASSERT_TRUE(CopyFileW(ScriptedXInput().c_str(), installed_.c_str(), FALSE)) << "error " << GetLastError();
    script_folder_ = folder_.Outside() / L"controller";
    fs::create_directories(script_folder_);
    WriteBytes(script_folder_ / L"controller.script", controller_script::kScript);
    // Wine's load order for the DLL, native first (what WINEDLLOVERRIDES does for one process, for
    // the processes this test starts).
    override_.emplace(L"Software\\Wine\\DllOverrides", L"xinput1_4", L"native");
    variables_.emplace(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>{
        {L"VORNA_XINPUT_FOLDER", script_folder_.c_str()}});
  }
  void TearDown() override {
    if (installed_.empty()) return;  // skipped before anything was installed
    variables_.reset();
    override_.reset();
    if (launcher_) launcher_.reset();  // ended, so that the DLL is no longer in use
    // The ended launcher may hold the DLL for a moment.
    const bool put_back = WaitFor([&] {
      return fs::exists(saved_) ? CopyFileW(saved_.c_str(), installed_.c_str(), FALSE) != FALSE
                                : DeleteFileW(installed_.c_str()) != FALSE;
    });
    EXPECT_TRUE(put_back) << "the system folder's xinput1_4.dll was not put back: error " << GetLastError();
    if (HasFailure())
      std::printf("--- controller.log\n%s", ReadBytes(script_folder_ / L"controller.log").c_str());
  }

  // Lets the script play; first notes the controls' identifiers, by which the log names them.
  void Go() {
    for (std::string_view control : kControlNames)
      control_ids_[std::to_string(GetDlgCtrlID(Control(control)))] = std::string(control);
    WriteBytes(script_folder_ / L"go", "");
  }

  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::istringstream log(ReadBytes(script_folder_ / L"controller.log"));
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  void PlayScript(std::string_view script) { WriteBytes(script_folder_ / L"controller.script", script); }

  // Whether the window has read every line of a script of `lines` lines.
  bool ScriptRead(std::size_t lines) const {
    return WaitFor([&] {
      std::size_t read = 0;
      for (const std::string& line : LogLines()) read += line.rfind("reading\t", 0) == 0;
      return read >= lines;
    });
  }

  // The controls the focus was on as the script was read, repeats left out; a box's OK button (the
  // focus while one of the launcher's boxes is shown) is "box".
  std::vector<std::string> FocusWalk() const {
    return controller_script::FocusWalk(
        ReadBytes(script_folder_ / L"controller.log"), "reading", [&](const std::string& id) {
          const auto known = control_ids_.find(id);
          if (known != control_ids_.end()) return known->second;
          if (id == "0") return std::string();  // none: the window takes no input while a launch closes it
          return id == std::to_string(IDOK) ? std::string("box") : "control " + id;
        });
  }

  // How many readings `script` gives (its waits are none).
  static std::size_t ScriptReadings(std::string_view script) {
    std::size_t readings = 0;
    std::istringstream lines{std::string(script)};
    for (std::string line; std::getline(lines, line);)
      readings += !line.empty() && line.rfind("wait ", 0) != 0;
    return readings;
  }

  bool ReadingsTaken() const {
    const std::vector<std::string> lines = LogLines();
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& line) { return line.rfind("reading", 0) == 0; });
  }

  // The script's end: the game started with Windowed and the second resolution, the same stored.
  void ExpectTheScriptsLaunch() {
    EXPECT_EQ(launcher_->WaitForExit(), 0u);
    const std::optional<std::string> bytes = test_support::WaitForBytes(folder_.GameReport());
    ASSERT_TRUE(bytes) << "no game started";
    const stub::Report game = stub::ReadReport(*bytes);
    ASSERT_TRUE(game.complete);
    EXPECT_EQ(game.command_line, Utf8(folder_.Path().wstring()) + "\\" + test_support::kGame + " " +
                                     std::string(controller_script::kGameArguments) + " ");
    std::vector<std::string> changes(std::begin(controller_script::kStoredChanges),
                                     std::end(controller_script::kStoredChanges));
    EXPECT_EQ(ReadBytes(folder_.Settings()), SettingsText(changes));
  }

  fs::path installed_;
  fs::path saved_;
  fs::path script_folder_;
  std::map<std::string, std::string> control_ids_;
  std::optional<ScopedRegistryString> override_;
  std::optional<ScopedVariables> variables_;
};

TEST_F(ControllerTest, TheScriptWalksTheTabOrderTogglesWindowedTakesAResolutionAndLaunches) {
  folder_.PutGame(StubGameExe());
  Start();
  Go();
  ExpectTheScriptsLaunch();
  const std::vector<std::string> lines = LogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "attach") << "the launcher did not load the system folder's XInput";
  const std::vector<std::string> expected(std::begin(controller_script::kFocusWalk),
                                          std::end(controller_script::kFocusWalk));
  EXPECT_EQ(FocusWalk(), expected);
}

// With another window active the launcher reads no controller, so the script waits; once the
// launcher is active again the same script plays out.
TEST_F(ControllerTest, WithAnotherWindowActiveTheScriptChangesNothing) {
  folder_.PutGame(StubGameExe());
  Start();
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == window_; }));
  ASSERT_TRUE(WaitFor([&] { return fs::exists(script_folder_ / L"polled"); })) << "XInput was never read";
  HWND other = CreateWindowExW(0, L"Static", L"another window", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 200,
                               100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  ASSERT_TRUE(WaitFor([&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetForegroundWindow() == other &&
           GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &info) && info.hwndActive != window_;
  })) << "the other window did not become active";

  Go();
  // The window's poll, as its timer gives it, four times for every reading of the script, then
  // the pushed look of a check box, which the window takes after them (posted messages come in
  // order): once the box looks pushed, the window has polled that often while inactive.
  const std::size_t polls = 4 * ScriptReadings(controller_script::kScript);
  for (std::size_t i = 0; i < polls; ++i)
    ASSERT_TRUE(PostMessageW(window_, WM_TIMER, ui::ControllerInput::kTimer, 0));
  HWND marker = Control("CheckBox5");
  ASSERT_TRUE(PostMessageW(marker, BM_SETSTATE, TRUE, 0));
  ASSERT_TRUE(WaitFor([&] { return (SendMessageW(marker, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }))
      << "the window did not take its messages";
  SendMessageW(marker, BM_SETSTATE, FALSE, 0);
  EXPECT_FALSE(ReadingsTaken()) << "the controller was read while another window was active";
  EXPECT_EQ(SendMessageW(Control("CheckBox1"), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(Text(Control("ComboBox1")), L"1920x1080");
  EXPECT_TRUE(launcher_->Running());
  EXPECT_FALSE(fs::exists(folder_.GameReport())) << "the game was started";

  DestroyWindow(other);
  SetForegroundWindow(window_);
  ExpectTheScriptsLaunch();
}

// Start with a drop-down open closes it without a change first, as B does, and launches what the
// window showed before it opened (the arrows had already put the next entry into the field).
TEST_F(ControllerTest, StartClosesAnOpenListWithoutAChangeThenLaunches) {
  folder_.PutGame(StubGameExe());
  PlayScript(
      "wait go\n-\n"
      "down\n-\ndown\n-\ndown\n-\ndown\n-\n"  // ComboBox1
      "a\n-\n"                                // its drop-down opens
      "down\n-\n"                             // the second entry
      "start\n-\n");
  Start();
  Go();
  EXPECT_EQ(launcher_->WaitForExit(), 0u);
  const std::optional<std::string> bytes = test_support::WaitForBytes(folder_.GameReport());
  ASSERT_TRUE(bytes) << "no game started";
  const stub::Report game = stub::ReadReport(*bytes);
  ASSERT_TRUE(game.complete);
  EXPECT_EQ(game.command_line, Utf8(folder_.Path().wstring()) + "\\" + std::string(launch::kGameFileName) +
                                   " -width 1920 -height 1080 -60fps -language english -vsync ");
  EXPECT_EQ(ReadBytes(folder_.Settings()), SettingsText());
}

// While one of the launcher's boxes is shown (the missing game's, the error report), A answers it
// as Enter does and B as Escape does; directions and Start do not reach it, and the press that
// answers it does not reach the window.
TEST_F(ControllerTest, TheBoxesAreAnsweredWithAAndB) {
  struct Row {
    const char* what;
    bool game;
    std::vector<std::string> settings;
  };
  const Row rows[] = {
      {"the missing game's box", false, {}},
      {"the error report", true, {"Resolution=1920"}},  // no "x": the list-index error
  };
  constexpr std::string_view kScript =
      "wait go\n-\n"
      "start\n-\n-\n"                        // the box
      "down\n-\nstart\n-\nx=-30000\n-\nb\n"  // B answers, Start does not
      "-\n-\n-\n"                            // the window
      "start\n-\n-\n"                        // the box again
      "up\n-\na\n"                           // A answers
      "-\n-\n-\n";                           // the window
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.game) folder_.PutGame(StubGameExe());
    WriteBytes(folder_.Settings(), SettingsText(row.settings));
    WriteBytes(script_folder_ / L"controller.log", "");
    fs::remove(script_folder_ / L"go");
    PlayScript(kScript);
    Start();
    Go();
    ASSERT_TRUE(ScriptRead(static_cast<std::size_t>(std::count(kScript.begin(), kScript.end(), '\n')) - 1));
    EXPECT_TRUE(WaitFor([&] { return NoBox() && IsWindowEnabled(window_); })) << "a box is still open";
    // B does in a box what Escape does there: wine's task dialog ignores Escape (report_box_test.cpp),
    // so under wine the report stays open through B and the second Start, until A answers it.
    const bool escape_ignored = row.game && RunningOnWine();
    const std::vector<std::string> walk =
        escape_ignored ? std::vector<std::string>{"CheckBox1", "box", "CheckBox1"}
                       : std::vector<std::string>{"CheckBox1", "box", "CheckBox1", "box", "CheckBox1"};
    EXPECT_EQ(FocusWalk(), walk);
    EXPECT_TRUE(launcher_->Running());
    PostMessageW(window_, WM_CLOSE, 0, 0);
    EXPECT_EQ(launcher_->WaitForExit(), 0u);
    EXPECT_FALSE(fs::exists(folder_.GameReport())) << "the game was started";
    launcher_.reset();
  }
}

// A controller pulled out and plugged in again is taken up again; what is held as it comes back
// counts only once let go.
TEST_F(ControllerTest, AControllerPulledOutAndPluggedInAgainIsTakenUpAgain) {
  folder_.PutGame(StubGameExe());
  PlayScript(controller_script::kReplugScript);
  Start();
  Go();
  EXPECT_EQ(launcher_->WaitForExit(), 0u);
  const std::optional<std::string> bytes = test_support::WaitForBytes(folder_.GameReport());
  ASSERT_TRUE(bytes) << "no game started";
  EXPECT_EQ(ReadBytes(folder_.Settings()), SettingsText()) << "A changed a setting";
  EXPECT_EQ(FocusWalk(), std::vector<std::string>(std::begin(controller_script::kReplugFocusWalk),
                                                  std::end(controller_script::kReplugFocusWalk)));
}

// Autostart never loads a controller library: with the scripted XInput in place an Autostart run
// that finds its game starts it and leaves no trace of a load. (The other tests show that a window
// run does load it.)
TEST_F(ControllerTest, AutostartLoadsNoControllerLibrary) {
  folder_.PutGame(StubGameExe());
  WriteBytes(folder_.Settings(), SettingsText({"Autostart=1"}));
  WriteBytes(script_folder_ / L"go", "");
  StartProcessOnly();
  EXPECT_EQ(launcher_->WaitForExit(), 0u);
  ASSERT_TRUE(test_support::WaitForBytes(folder_.GameReport())) << "no game started";
  if (VORNA_INSTANT_AUTOSTART) {
    EXPECT_EQ(ReadBytes(script_folder_ / L"controller.log"), "");
  }
}

}  // namespace
}  // namespace driver
