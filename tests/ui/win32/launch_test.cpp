// The launcher end to end: a launch with a stub game, Autostart, the missing-game box, the error
// report, the single instance, the settings file's first run and a file that cannot be written.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "support/product_names.h"
#include "support/temp_folder.h"
#include "tools/stub_report.h"
#include "ui/win32/launcher_fixture.h"

namespace driver {
namespace {

using LaunchTest = LauncherTest;

// Reads what the stub game wrote, polling because the game is a process of its own that can report
// after the launcher has ended. When no bytes come, this returns a value-initialized report
// instead of failing. Callers therefore assert complete before they compare other fields.
stub::Report WaitForGameReport(const LauncherFolder& folder) {
  const std::optional<std::string> bytes = test_support::WaitForBytes(folder.GameReport());
  return bytes ? stub::ReadReport(*bytes) : stub::Report{};
}

TEST_F(LaunchTest, LaunchStartsTheGameWithTheExactCommandLineStoresAndEnds) {
  folder_.PutGame(StubGameExe());
  // The quotes and the two blanks before "tail" show whether the launcher passes its arguments on
  // as raw text. Splitting and joining them again would lose one or the other.
  Start(L"-skip \"two words\"  tail");
  Click(Control("CheckBox1"));
  // The expected command line and settings both depend on this click, so the test goes on only
  // once the launcher shows the box as checked.
  ASSERT_TRUE(WaitFor([&] { return SendMessageW(Control("CheckBox1"), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  // The system carries WM_SETTEXT's string across processes, so a pointer of this process works
  // here. SendMessageW returns after the control has handled it, so the language is set before
  // Launch is clicked.
  SendMessageW(Control("ComboBox3"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"polish"));
  Click(Control("Button1"));

  EXPECT_EQ(launcher_->WaitForExit(), 0u);
  const stub::Report game = WaitForGameReport(folder_);
  ASSERT_TRUE(game.complete) << "the game did not report";
  // No settings file was written before the start, so the resolution, -60fps and -vsync expected
  // below are defaults. Only -windowed and polish come from the input above.
  const std::string folder = Utf8(folder_.Path().wstring());
  // The game path unquoted, even with a blank in it; the pass-through text exactly as given.
  EXPECT_EQ(game.command_line, folder + "\\" + test_support::kGame +
                                   " -width 1920 -height 1080 -60fps -language polish -windowed -vsync "
                                   "-skip \"two words\"  tail");
  EXPECT_EQ(game.cwd, folder) << "the game starts in the launcher's folder";
  EXPECT_EQ(game.new_group, true);
  EXPECT_EQ(ReadBytes(folder_.Settings()), SettingsText({"Windowed=1", "Language=polish"}));
}

// A worn mouse button bounces: one press reaches the window as two clicks a millisecond apart. A key
// pressed twice quickly is the same for the keyboard. Either way the game starts once and the
// settings are stored once, as the launcher ends.
TEST_F(LaunchTest, LaunchPressedTwiceQuicklyStartsTheGameOnce) {
  folder_.PutGame(StubGameExe());
  const std::string settings = SettingsText({"Resolution=1280x720"});
  for (const bool keyboard : {false, true}) {
    SCOPED_TRACE(keyboard ? "Enter twice 1 ms apart on the focused button" : "two clicks 1 ms apart");
    // The record of starts lies in the folder that both passes share. Without this removal the
    // keyboard pass would also count the game started by the mouse pass.
    std::filesystem::remove(folder_.Path() / stub::kStartsName);
    WriteBytes(folder_.Settings(), settings);
    Start();
    HWND button = Control("Button1");
    if (keyboard) {
      ASSERT_TRUE(TabTo("Button1"));
      PressKey(button, VK_RETURN);
      Sleep(1);
      PressKey(button, VK_RETURN);
    } else {
      // A client area starts at 0,0, so half of right and half of bottom give the button's centre.
      RECT area{};
      GetClientRect(button, &area);
      PostClicks(button, {area.right / 2, area.bottom / 2}, 2, std::chrono::milliseconds(1));
    }
    EXPECT_EQ(launcher_->WaitForExit(), 0u);
    // The launcher's exit does not mean that its games have finished. Counting before they end
    // could miss a second game that is still starting.
    ASSERT_TRUE(AwaitGamesEnded(launcher_->Id()));
    EXPECT_EQ(stub::StartsBeside(folder_.Path()), 1);
    EXPECT_EQ(ReadBytes(folder_.Settings()), settings);
  }
}

TEST_F(LaunchTest, AutostartLaunchesWithoutTheUser) {
  folder_.PutGame(StubGameExe());
  WriteBytes(folder_.Settings(), SettingsText({"Autostart=1", "Resolution=800x600"}));
  // Start would assert that the launcher's window appears, and a successful Autostart need not
  // show one, so only the process is started.
  StartProcessOnly();
  EXPECT_EQ(launcher_->WaitForExit(), 0u);
  const stub::Report game = WaitForGameReport(folder_);
  ASSERT_TRUE(game.complete);
  // The blank after -vsync stays even with no pass-through text. In the first test the same blank
  // separates -vsync from -skip.
  EXPECT_EQ(game.command_line, Utf8(folder_.Path().wstring()) + "\\" + test_support::kGame +
                                   " -width 800 -height 600 -60fps -language english -vsync ");
  EXPECT_EQ(ReadBytes(folder_.Settings()), SettingsText({"Autostart=1", "Resolution=800x600"}));
}

// Shift held down through the system's input, released however the test ends.
class HeldShift {
 public:
  HeldShift() { Send(0); }
  ~HeldShift() { Send(KEYEVENTF_KEYUP); }
  HeldShift(const HeldShift&) = delete;
  HeldShift& operator=(const HeldShift&) = delete;

 private:
  // SendInput changes the system's key state, which GetAsyncKeyState reads. A key message posted
  // to a window would not. Flags of 0 press the key and KEYEVENTF_KEYUP releases it.
  static void Send(DWORD flags) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_SHIFT;
    input.ki.dwFlags = flags;
    SendInput(1, &input, sizeof input);
  }
};

TEST_F(LaunchTest, ShiftHeldAtStartSkipsAutostart) {
  folder_.PutGame(StubGameExe());
  WriteBytes(folder_.Settings(), SettingsText({"Autostart=1"}));
  {
    // The scope keeps Shift down until Start has found the window, then releases it before the
    // click on Launch. If the assertion below returns early, the destructor still releases the
    // key.
    const HeldShift shift;
    // Injected input takes effect with a delay, so the launcher must not start before the key
    // reads as down. The bit 0x8000 means that the key is down now.
    ASSERT_TRUE(WaitFor([] { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }))
        << "Shift cannot be held here";
    Start();
  }
  EXPECT_EQ(SendMessageW(Control("CheckBox5"), BM_GETCHECK, 0, 0), BST_CHECKED) << "Autostart stays set";
  EXPECT_TRUE(launcher_->Running());
  EXPECT_FALSE(std::filesystem::exists(folder_.GameReport())) << "the game was started";
  // Launch still works by hand.
  Click(Control("Button1"));
  EXPECT_EQ(launcher_->WaitForExit(), 0u);
  // The launcher has ended by now, but the report is written by the game's process, so its file is
  // waited for.
  EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(folder_.GameReport()); }));
}

TEST_F(LaunchTest, MissingGameBoxDisablesTheWindowUntilOk) {
  // A value that differs from the defaults lets the last check notice a file that was reset to
  // them as well as one that was changed.
  const std::string before = SettingsText({"DevMode=1"});
  WriteBytes(folder_.Settings(), before);
  Start();
  Click(Control("Button1"));
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Text(box), kCaptionWide);
  EXPECT_NE(ChildWithText(box, kGameMissingWide), nullptr);
  // A box without an owner disables no other window by itself. That the launcher's window is
  // disabled is therefore checked separately, and so is its return after OK.
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr) << "the box has no owner";
  EXPECT_FALSE(IsWindowEnabled(window_)) << "the window takes input while the box is open";

  EXPECT_TRUE(Answer(box, L"OK"));
  // Answer returns as soon as the box is gone, which can be before the launcher enables its window
  // again, so the state is polled.
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(window_); })) << "the window stays disabled";
  EXPECT_TRUE(launcher_->Running());
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_EQ(ReadBytes(folder_.Settings()), before);
}

TEST_F(LaunchTest, AutostartWithTheGameMissingShowsTheBoxBeforeTheWindow) {
  WriteBytes(folder_.Settings(), SettingsText({"Autostart=1"}));
  StartProcessOnly();
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(ChildWithText(box, kGameMissingWide), nullptr);
  // The window may already exist while hidden, so the loop tests visibility and not existence. It
  // also passes when there is no such window yet.
  for (HWND window : TopLevelWindows(launcher_->Id(), kWindowClassWide))
    EXPECT_FALSE(IsWindowVisible(window)) << "the window shows before the box is answered";
  EXPECT_TRUE(Answer(box, L"OK"));
  // StartProcessOnly leaves window_ null, and Control looks up its children, so it has to be set
  // before the check box is read.
  window_ = WaitForWindow(launcher_->Id(), kWindowClassWide);
  ASSERT_NE(window_, nullptr);
  EXPECT_EQ(SendMessageW(Control("CheckBox5"), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(IsWindowEnabled(window_));
}

TEST_F(LaunchTest, ListIndexErrorIsReportedOkGoesOnAbortEndsWithoutStoring) {
  folder_.PutGame(StubGameExe());
  const std::string before = SettingsText();
  WriteBytes(folder_.Settings(), before);
  Start();
  // The text has a width but no "x" and height, unlike a value such as 1280x720. Launch then
  // reports list index 1 as out of bounds.
  SendMessageW(Control("ComboBox1"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"1920"));

  Click(Control("Button1"));
  HWND report = WaitForBox();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(Text(report), kTitleWide);
  const std::wstring expected = std::wstring(L"List index (1) out of bounds.") + std::wstring(kReportTail);
  EXPECT_NE(ChildWithText(report, expected), nullptr) << "the report's text is not exactly the message";
  EXPECT_NE(ChildWithText(report, L"&OK"), nullptr);
  EXPECT_NE(ChildWithText(report, L"&Abort"), nullptr);
  // This differs from the missing-game box, which has no owner.
  EXPECT_EQ(GetWindow(report, GW_OWNER), window_) << "the report is owned by the active window";
  EXPECT_FALSE(IsWindowEnabled(window_));
  EXPECT_TRUE(Answer(report, L"&OK"));
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(window_); }));
  EXPECT_TRUE(launcher_->Running());
  EXPECT_FALSE(std::filesystem::exists(folder_.GameReport())) << "the game was started";

  // The faulty resolution is still in the list's text field, so the same click brings the report
  // again, this time to be answered with Abort.
  Click(Control("Button1"));
  report = WaitForBox();
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(Answer(report, L"&Abort"));
  EXPECT_EQ(launcher_->WaitForExit(), 0u);
  EXPECT_EQ(ReadBytes(folder_.Settings()), before) << "Abort stored the settings";
  EXPECT_FALSE(std::filesystem::exists(folder_.GameReport()));
}

TEST_F(LaunchTest, SecondLauncherEndsAtOnceWithoutAWindow) {
  Start();
  Process second(folder_.Launcher(), L"", folder_.Outside());
  bool had_window = false;
  // Each poll looks for a window before it asks whether the process still runs, and had_window
  // stays true once one was seen. The result of WaitFor is not needed, because WaitForExit below
  // checks the end.
  WaitFor([&] {
    if (!TopLevelWindows(second.Id(), kWindowClassWide).empty()) had_window = true;
    return !second.Running();
  });
  EXPECT_EQ(second.WaitForExit(), 0u);
  EXPECT_FALSE(had_window);
  EXPECT_TRUE(launcher_->Running());
}

TEST_F(LaunchTest, FirstRunLeavesTheDefaultsFile) {
  Start();
  // The file is read while the launcher still runs, so the defaults must be on disk by the time
  // the window shows and not only after the close.
  const std::string defaults = ReadBytes(folder_.Settings());
  // The fixed size does not depend on SettingsText, so a change made alike in the launcher and in
  // that helper still fails here.
  EXPECT_EQ(defaults.size(), 134u);
  EXPECT_EQ(defaults, SettingsText());
  PostMessageW(window_, WM_CLOSE, 0, 0);
  EXPECT_EQ(launcher_->WaitForExit(), 0u);
  EXPECT_EQ(ReadBytes(folder_.Settings()), defaults);
  EXPECT_FALSE(std::filesystem::exists(PlayerSettings())) << "the folder takes new files: nothing elsewhere";
}

// A player's file that another install (one whose folder takes no new file) keeps: a launcher in a
// folder the player may write reads and writes its own file beside it, the first run included, and
// leaves the player's file alone.
TEST_F(LaunchTest, AWritableInstallIgnoresThePlayersFile) {
  const std::string players = SettingsText({"Windowed=1"});
  std::filesystem::create_directories(PlayerSettings().parent_path());
  WriteBytes(PlayerSettings(), players);
  // Removes the player's folder on every way out of the test, a failed assertion included.
  // Otherwise FirstRunLeavesTheDefaultsFile could find the file later. The error_code overload
  // reports a failed removal without throwing from the destructor.
  struct Removed {
    ~Removed() {
      std::error_code ignored;
      std::filesystem::remove_all(PlayerSettings().parent_path(), ignored);
    }
  } removed;
  // The first run has to come first, since it needs a folder without a settings file and leaves
  // one behind. The second pass overwrites that file with NoMusic=1.
  for (const bool first_run : {true, false}) {
    SCOPED_TRACE(first_run ? "first run" : "its own file beside");
    if (!first_run) WriteBytes(folder_.Settings(), SettingsText({"NoMusic=1"}));
    Start();
    // Windowed=1 stands only in the player's file, so a checked CheckBox1 would show that it was
    // read. CheckBox6 shows NoMusic, which only the second pass sets in the launcher's own file.
    EXPECT_EQ(SendMessageW(Control("CheckBox1"), BM_GETCHECK, 0, 0), BST_UNCHECKED)
        << "the player's file was read";
    EXPECT_EQ(SendMessageW(Control("CheckBox6"), BM_GETCHECK, 0, 0), first_run ? BST_UNCHECKED : BST_CHECKED);
    PostMessageW(window_, WM_CLOSE, 0, 0);
    EXPECT_EQ(launcher_->WaitForExit(), 0u);
    EXPECT_EQ(ReadBytes(folder_.Settings()), first_run ? SettingsText() : SettingsText({"NoMusic=1"}));
    EXPECT_EQ(ReadBytes(PlayerSettings()), players);
  }
}

TEST_F(LaunchTest, ReadOnlySettingsFileReportsEveryCloseAndTheWindowStays) {
  const std::string stored = SettingsText({"NoMusic=1"});
  WriteBytes(folder_.Settings(), stored);
  // Without write permission the file can still be read, so the launcher shows the stored values
  // and fails only when it stores them.
  std::filesystem::permissions(folder_.Settings(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  Start();
  EXPECT_EQ(SendMessageW(Control("CheckBox6"), BM_GETCHECK, 0, 0), BST_CHECKED)
      << "the stored settings are shown";

  PostMessageW(window_, WM_CLOSE, 0, 0);
  HWND report = WaitForBox();
  ASSERT_NE(report, nullptr);
  bool names_the_file = false;
  // Only the start, the file name and the end of the text are compared, because the folder and the
  // reason between them vary. The size test must precede substr: for a text shorter than the tail
  // the subtraction would wrap round and substr would throw.
  for (const std::wstring& text : ChildTexts(report))
    if (text.rfind(L"Unable to create file \"", 0) == 0 &&
        text.find(L"launcher.ini\"") != std::wstring::npos && text.size() > kReportTail.size() &&
        text.substr(text.size() - kReportTail.size()) == kReportTail)
      names_the_file = true;
  EXPECT_TRUE(names_the_file);
  EXPECT_TRUE(Answer(report, L"&OK"));
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(window_); }));
  EXPECT_TRUE(launcher_->Running());
  EXPECT_TRUE(IsWindowVisible(window_));

  PostMessageW(window_, WM_CLOSE, 0, 0);
  report = WaitForBox();
  ASSERT_NE(report, nullptr) << "a later close does not try again";
  // The file stays read-only, so another OK would only bring the window back. Abort is the way to
  // end the launcher here.
  EXPECT_TRUE(Answer(report, L"&Abort"));
  EXPECT_EQ(launcher_->WaitForExit(), 0u);
  EXPECT_EQ(ReadBytes(folder_.Settings()), stored);
}

// The game runs and the close after it cannot store: the window stays for closing again, with
// Launch disabled, and no input starts a second game.
TEST_F(LaunchTest, ALaunchWhoseStoreFailsLeavesTheWindowWithLaunchDisabled) {
  folder_.PutGame(StubGameExe());
  const std::string stored = SettingsText({"NoMusic=1"});
  WriteBytes(folder_.Settings(), stored);
  std::filesystem::permissions(folder_.Settings(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  Start();
  Click(Control("Button1"));
  HWND report = WaitForBox();
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(Answer(report, L"&OK"));
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(window_); })) << "the window stays disabled";
  // The window as a whole is enabled again, but the button has a state of its own that must stay
  // disabled after the game has started.
  EXPECT_FALSE(IsWindowEnabled(Control("Button1")));
  EXPECT_TRUE(launcher_->Running());

  // The click and the key go ahead of the close, so the report that the close brings shows that
  // the launcher has already dealt with both. The count of starts below then covers them.
  Click(Control("Button1"));
  PressKey(Control("Button1"), VK_RETURN);
  PostMessageW(window_, WM_CLOSE, 0, 0);  // after them
  report = WaitForBox();
  ASSERT_NE(report, nullptr) << "the close does not try again";
  EXPECT_TRUE(Answer(report, L"&Abort"));
  EXPECT_EQ(launcher_->WaitForExit(), 0u);
  ASSERT_TRUE(AwaitGamesEnded(launcher_->Id()));
  EXPECT_EQ(stub::StartsBeside(folder_.Path()), 1);
  EXPECT_EQ(ReadBytes(folder_.Settings()), stored);
}

TEST_F(LaunchTest, GameThatIsNoProgramIsReportedAndTheWindowStays) {
  // The file exists, so the launcher gets past the missing-game case and fails only when the
  // system refuses to run it.
  folder_.PutGameBytes("this is no program\r\n");
  const std::string before = SettingsText();
  WriteBytes(folder_.Settings(), before);
  Start();
  Click(Control("Button1"));
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Text(box), kCaptionWide);
  const std::wstring game = folder_.Path().wstring() + L"\\" + kGameWide;
  const std::wstring start = L"Unable to start \"" + game + L"\": ";
  std::wstring reason;
  // Keeps what follows the fixed beginning as the system's reason. A text that ends right after
  // the beginning does not count, so reason stays empty and the next check fails.
  for (const std::wstring& text : ChildTexts(box))
    if (text.rfind(start, 0) == 0 && text.size() > start.size()) reason = text.substr(start.size());
  EXPECT_FALSE(reason.empty()) << "no \"Unable to start\" text";
  // The system's text names the file through an insert ("%1"): the path takes its place.
  EXPECT_EQ(reason.find(L'%'), std::wstring::npos) << Utf8(reason);
  EXPECT_NE(reason.find(game), std::wstring::npos) << Utf8(reason);
  EXPECT_EQ(GetWindow(box, GW_OWNER), nullptr);
  // This box's button is captioned "OK", without the access key mark of the error report's "&OK".
  EXPECT_TRUE(Answer(box, L"OK"));
  EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(window_); }));
  EXPECT_TRUE(launcher_->Running());
  EXPECT_EQ(ReadBytes(folder_.Settings()), before);
}

}  // namespace
}  // namespace driver
