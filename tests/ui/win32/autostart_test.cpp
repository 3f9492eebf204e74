// Autostart seen from outside the launcher: whether it makes any window at all. The launcher starts
// suspended, a WinEvent hook for its process id is set, and only then does it run; the hook hears of
// every window the process creates, however briefly it lives. A run that opens the window shows the
// watch hears the launcher's windows; an Autostart run that finds its game must make none.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_folder.h"
#include "tools/stub_report.h"
#include "ui/win32/launcher_fixture.h"

namespace driver {
namespace {

constexpr bool kInstantAutostart = VORNA_INSTANT_AUTOSTART != 0;

// The windows (top-level and child) one process creates from the moment the watch is set. One watch
// at a time per test thread; the events come as messages to this thread, so the watch hears them
// only while Pump runs.
class WindowCreations {
 public:
  explicit WindowCreations(DWORD pid) {
    active_ = this;
    hook_ = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, &WindowCreations::Heard, pid,
                            0, WINEVENT_OUTOFCONTEXT);
  }
  WindowCreations(const WindowCreations&) = delete;
  WindowCreations& operator=(const WindowCreations&) = delete;
  ~WindowCreations() {
    if (hook_) UnhookWinEvent(hook_);
    active_ = nullptr;
  }

  bool Hooked() const { return hook_ != nullptr; }

  // Handles this thread's messages until `condition` holds (checked at least every 20 ms) or the
  // limit passed (a limit, not a measure); then handles what is still waiting. Whether it held.
  bool Pump(const std::function<bool()>& condition,
            std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    bool held = false;
    while (!(held = condition()) && std::chrono::steady_clock::now() < give_up) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      Drain();
    }
    Drain();
    return held;
  }

  // The class names of the windows created so far, in order ("?" when it was gone before it was heard).
  const std::vector<std::wstring>& Classes() const { return classes_; }
  const std::vector<HWND>& Windows() const { return windows_; }

 private:
  static void Drain() {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  static void CALLBACK Heard(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (!active_ || object != OBJID_WINDOW || child != CHILDID_SELF || !window) return;
    active_->windows_.push_back(window);
    const std::wstring name = ClassName(window);
    active_->classes_.push_back(name.empty() ? L"?" : name);
  }

  static inline WindowCreations* active_ = nullptr;
  HWINEVENTHOOK hook_ = nullptr;
  std::vector<HWND> windows_;
  std::vector<std::wstring> classes_;
};

std::string Joined(const std::vector<std::wstring>& names) {
  std::string text;
  for (const std::wstring& name : names) text += (text.empty() ? "" : ", ") + Utf8(name);
  return text;
}

// A stand-in for a scanner or a sync client beside the launcher: it looks at the settings file and
// its temporary file every millisecond and, whenever either has appeared or changed, opens each one
// there as a scanner does (read access, sharing reading only) and holds it for `hold`; one still open
// for writing cannot be opened and is taken at a later change. So the temporary file's creation by a
// store takes the settings file just before the store's move over it. The stub game's report is left
// alone: the stub renames it into place without waiting, and the game is not under test here.
class SettingsScanner {
 public:
  SettingsScanner(const fs::path& settings, std::chrono::milliseconds hold)
      : files_{settings, fs::path(settings) += L".tmp"}, hold_(hold), looker_([this] { Look(); }) {}
  SettingsScanner(const SettingsScanner&) = delete;
  SettingsScanner& operator=(const SettingsScanner&) = delete;
  ~SettingsScanner() {
    stop_ = true;
    looker_.join();
  }

  // How many times a file has been taken so far.
  int Holds() const { return holds_; }

 private:
  struct Held {
    HANDLE handle;
    std::chrono::steady_clock::time_point until;
  };
  // A file's time and size; none when it is not there.
  using Version = std::optional<std::pair<ULONGLONG, ULONGLONG>>;

  static Version VersionOf(const fs::path& file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return std::pair{
        (ULONGLONG{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime,
        (ULONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow};
  }

  void Look() {
    Version seen[2];
    std::vector<Held> held;
    while (!stop_) {
      const auto now = std::chrono::steady_clock::now();
      bool changed = false;
      for (std::size_t f = 0; f < 2; ++f) {
        const Version version = VersionOf(files_[f]);
        changed = changed || version != seen[f];
        seen[f] = version;
      }
      for (std::size_t f = 0; changed && f < 2; ++f) {
        HANDLE handle = CreateFileW(files_[f].c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) continue;
        held.push_back({handle, now + hold_});
        ++holds_;
      }
      std::erase_if(held, [now](const Held& h) {
        if (h.until > now) return false;
        CloseHandle(h.handle);
        return true;
      });
      Sleep(1);
    }
    for (const Held& h : held) CloseHandle(h.handle);
  }

  const fs::path files_[2];
  const std::chrono::milliseconds hold_;
  std::atomic<bool> stop_{false};
  std::atomic<int> holds_{0};
  std::thread looker_;
};

class AutostartTest : public LauncherTest {
 protected:
  // Starts the launcher suspended, sets the watch on it, then lets it run.
  void StartWatched() {
    launcher_.emplace(folder_.Launcher(), L"", folder_.Outside(), /*suspended=*/true);
    watch_.emplace(launcher_->Id());
    ASSERT_TRUE(watch_->Hooked()) << "no WinEvent hook: error " << GetLastError();
    launcher_->Resume();
  }

  // Whether any top-level window of the launcher is there right now.
  bool AnyTopLevelWindow() const { return !TopLevelWindows(launcher_->Id()).empty(); }

  // Handles the watch's messages until a top-level window of `window_class` is visible; null when
  // none appeared.
  HWND WaitForVisible(std::wstring_view window_class) {
    HWND found = nullptr;
    watch_->Pump([&] {
      for (HWND window : TopLevelWindows(launcher_->Id(), window_class))
        if (IsWindowVisible(window)) found = window;
      return found != nullptr;
    });
    return found;
  }

  std::optional<WindowCreations> watch_;
};

// The watch's own proof: a run that opens the window is heard making it, and its controls.
TEST_F(AutostartTest, TheWatchHearsTheWindowOfARunWithoutAutostart) {
  WriteBytes(folder_.Settings(), SettingsText());
  StartWatched();
  window_ = WaitForVisible(kWindowClassWide);
  ASSERT_NE(window_, nullptr) << "the launcher window did not appear";
  EXPECT_NE(std::find(watch_->Windows().begin(), watch_->Windows().end(), window_), watch_->Windows().end())
      << "heard: " << Joined(watch_->Classes());
  for (HWND control : Children(window_))
    EXPECT_NE(std::find(watch_->Windows().begin(), watch_->Windows().end(), control), watch_->Windows().end())
        << Utf8(ClassName(control)) << " was not heard";
  PostMessageW(window_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(watch_->Pump([&] { return !launcher_->Running(); }));
  EXPECT_EQ(launcher_->WaitForExit(), 0u);
}

TEST_F(AutostartTest, AutostartThatFindsItsGameMakesNoWindowAtAllStartsTheGameAndStores) {
  folder_.PutGame(StubGameExe());
  // Hand-edited: LF line ends and a flag value that reads as checked; the store rewrites both, so
  // the file shows that the settings were stored.
  WriteBytes(folder_.Settings(),
             "[Settings]\nWindowed=0\nVSync=1\nPostProcess=1\nDevMode=0\nAutostart=1\nNoMusic=1 (quiet)\n"
             "Resolution=1024x768\nFPS=60fps\nLanguage=german\n");
  StartWatched();
  bool window_seen = false;
  ASSERT_TRUE(watch_->Pump([&] {
    window_seen = window_seen || AnyTopLevelWindow();
    return !launcher_->Running();
  })) << "the launcher did not end";
  EXPECT_EQ(launcher_->WaitForExit(), 0u);

  if (kInstantAutostart) {
    EXPECT_TRUE(watch_->Windows().empty()) << "windows made: " << Joined(watch_->Classes());
    EXPECT_FALSE(window_seen);
  } else {
    // The fast path built off: the window is made, hidden, and the run ends before it shows.
    EXPECT_NE(std::find(watch_->Classes().begin(), watch_->Classes().end(), kWindowClassWide),
              watch_->Classes().end())
        << "windows made: " << Joined(watch_->Classes());
  }

  const std::optional<std::string> game_bytes = test_support::WaitForBytes(folder_.GameReport());
  ASSERT_TRUE(game_bytes) << "no game started";
  const stub::Report game = stub::ReadReport(*game_bytes);
  ASSERT_TRUE(game.complete);
  EXPECT_EQ(game.command_line, Utf8(folder_.Path().wstring()) + "\\" + test_support::kGame +
                                   " -width 1024 -height 768 -60fps -language german -vsync -no_music ");
  EXPECT_EQ(ReadBytes(folder_.Settings()),
            SettingsText({"Autostart=1", "NoMusic=1", "Resolution=1024x768", "Language=german"}));
}

// A scanner that holds the settings files for half a second whenever they change: the store waits
// for it, so the run shows no box and ends by itself with everything stored.
TEST_F(AutostartTest, AutostartBesideAScannerStartsTheGameAndStoresWithoutABox) {
  folder_.PutGame(StubGameExe());
  std::string settings = SettingsText({"Autostart=1", "FPS=30fps"});
  std::erase(settings, '\r');  // LF line ends, which the store rewrites: the file shows it was stored
  WriteBytes(folder_.Settings(), settings);
  const SettingsScanner scanner(folder_.Settings(), std::chrono::milliseconds(500));
  ASSERT_TRUE(WaitFor([&] { return scanner.Holds() > 0; })) << "the scanner did not take the settings file";
  StartWatched();
  ASSERT_TRUE(watch_->Pump([&] { return !launcher_->Running(); })) << "the launcher did not end";
  EXPECT_EQ(launcher_->WaitForExit(), 0u);
  EXPECT_EQ(std::count(watch_->Classes().begin(), watch_->Classes().end(), L"#32770"), 0)
      << "windows made: " << Joined(watch_->Classes());

  const std::optional<std::string> game_bytes = test_support::WaitForBytes(folder_.GameReport());
  ASSERT_TRUE(game_bytes) << "no game started";
  EXPECT_TRUE(stub::ReadReport(*game_bytes).complete);
  EXPECT_EQ(ReadBytes(folder_.Settings()), SettingsText({"Autostart=1", "FPS=30fps"}));
  EXPECT_FALSE(fs::exists(fs::path(folder_.Settings()) += L".tmp"));
  RecordProperty("scanner_holds", scanner.Holds());
}

// The fallbacks make the window after all, with the state the run had.
TEST_F(AutostartTest, AutostartWithTheGameMissingShowsTheBoxBeforeAnyWindowThenTheWindow) {
  WriteBytes(folder_.Settings(), SettingsText({"Autostart=1", "FPS=144fps"}));
  StartWatched();
  HWND box = WaitForVisible(L"#32770");
  ASSERT_NE(box, nullptr) << "no box";
  EXPECT_NE(ChildWithText(box, kGameMissingWide), nullptr);
  const bool window_made_before_the_box = std::find(watch_->Classes().begin(), watch_->Classes().end(),
                                                    kWindowClassWide) != watch_->Classes().end();
  EXPECT_EQ(window_made_before_the_box, !kInstantAutostart) << "windows made: " << Joined(watch_->Classes());
  for (HWND window : TopLevelWindows(launcher_->Id(), kWindowClassWide))
    EXPECT_FALSE(IsWindowVisible(window)) << "the window shows before the box is answered";

  HWND ok = ChildWithText(box, L"OK");
  ASSERT_NE(ok, nullptr);
  Click(ok);
  window_ = WaitForVisible(kWindowClassWide);
  ASSERT_NE(window_, nullptr) << "the window did not follow the box";
  EXPECT_EQ(SendMessageW(Control("CheckBox5"), BM_GETCHECK, 0, 0), BST_CHECKED) << "Autostart stays checked";
  EXPECT_EQ(Text(Control("ComboBox2")), L"144fps");
  EXPECT_TRUE(IsWindowEnabled(window_));
  EXPECT_TRUE(launcher_->Running());

  PostMessageW(window_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(watch_->Pump([&] { return !launcher_->Running(); }));
  EXPECT_EQ(launcher_->WaitForExit(), 0u);
  EXPECT_EQ(ReadBytes(folder_.Settings()), SettingsText({"Autostart=1", "FPS=144fps"}));
}

TEST_F(AutostartTest, AutostartWithABadResolutionReportsThenShowsTheWindow) {
  folder_.PutGame(StubGameExe());
  WriteBytes(folder_.Settings(), SettingsText({"Autostart=1", "Resolution=1920"}));
  StartWatched();
  HWND report = WaitForVisible(L"#32770");
  ASSERT_NE(report, nullptr) << "no report";
  EXPECT_NE(ChildWithText(report, std::wstring(L"List index (1) out of bounds.") + std::wstring(kReportTail)),
            nullptr);
  for (HWND window : TopLevelWindows(launcher_->Id(), kWindowClassWide))
    EXPECT_FALSE(IsWindowVisible(window)) << "the window shows before the report is answered";

  HWND ok = ChildWithText(report, L"&OK");
  ASSERT_NE(ok, nullptr);
  Click(ok);
  window_ = WaitForVisible(kWindowClassWide);
  ASSERT_NE(window_, nullptr) << "the window did not follow the report";
  EXPECT_EQ(SendMessageW(Control("CheckBox5"), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(Text(Control("ComboBox1")), L"1920");
  EXPECT_TRUE(IsWindowEnabled(window_));
  EXPECT_FALSE(std::filesystem::exists(folder_.GameReport())) << "the game was started";

  PostMessageW(window_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(watch_->Pump([&] { return !launcher_->Running(); }));
  EXPECT_EQ(launcher_->WaitForExit(), 0u);
}

// VORNA_SHOW_LAUNCHER=1 skips Autostart for one run where Shift cannot be asked (wine, Proton) as
// well as where it can; the game does not get the variable, and gets the rest of the environment.
TEST_F(AutostartTest, ShowLauncherVariableOpensTheWindowAndDoesNotReachTheGame) {
  folder_.PutGame(StubGameExe());
  const std::string settings = SettingsText({"Autostart=1"});
  WriteBytes(folder_.Settings(), settings);
  {
    const ScopedVariables variables{{L"VORNA_SHOW_LAUNCHER", L"1"},
                                    {L"VORNA_TEST_KEPT", L"kept for the game"}};
    StartWatched();
  }
  window_ = WaitForVisible(kWindowClassWide);
  ASSERT_NE(window_, nullptr) << "the launcher window did not appear";
  EXPECT_EQ(SendMessageW(Control("CheckBox5"), BM_GETCHECK, 0, 0), BST_CHECKED) << "Autostart stays set";
  EXPECT_FALSE(std::filesystem::exists(folder_.GameReport())) << "the game was started";
  EXPECT_EQ(ReadBytes(folder_.Settings()), settings) << "stored before the window closed";

  Click(Control("Button1"));
  EXPECT_TRUE(watch_->Pump([&] { return !launcher_->Running(); }));
  EXPECT_EQ(launcher_->WaitForExit(), 0u);
  const std::optional<std::string> game_bytes = test_support::WaitForBytes(folder_.GameReport());
  ASSERT_TRUE(game_bytes) << "no game started";
  const stub::Report game = stub::ReadReport(*game_bytes);
  ASSERT_TRUE(game.complete);
  EXPECT_EQ(game.Variable("VORNA_SHOW_LAUNCHER"), std::nullopt);
  EXPECT_EQ(game.Variable("VORNA_TEST_KEPT"), "kept for the game");
}

// Any other value, an empty one included, asks for nothing: Autostart runs and makes no window.
TEST_F(AutostartTest, ShowLauncherVariableOtherThanOneLeavesAutostartAsItIs) {
  folder_.PutGame(StubGameExe());
  for (const wchar_t* value : {L"0", L""}) {
    SCOPED_TRACE(Utf8(std::wstring(L"VORNA_SHOW_LAUNCHER=\"") + value + L"\""));
    std::filesystem::remove(folder_.GameReport());
    WriteBytes(folder_.Settings(), SettingsText({"Autostart=1"}));
    {
      const ScopedVariables variables{{L"VORNA_SHOW_LAUNCHER", value}};
      StartWatched();
    }
    ASSERT_TRUE(watch_->Pump([&] { return !launcher_->Running(); })) << "the launcher did not end";
    EXPECT_EQ(launcher_->WaitForExit(), 0u);
    const std::optional<std::string> game_bytes = test_support::WaitForBytes(folder_.GameReport());
    ASSERT_TRUE(game_bytes) << "no game started";
    EXPECT_EQ(stub::ReadReport(*game_bytes).Variable("VORNA_SHOW_LAUNCHER"), std::nullopt);
    if (kInstantAutostart) {
      EXPECT_TRUE(watch_->Windows().empty()) << "windows made: " << Joined(watch_->Classes());
    }
  }
}

}  // namespace
}  // namespace driver
