// The Win32 toolkit in this process, where the window's fonts, icons and views can be read
// directly: what the driver cannot see from outside.
#include <windows.h>
// After windows.h.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "launch/settings.h"
#include "ui/layout.h"
#include "ui/win32/driver.h"
#include "ui/win32/win32_toolkit.h"

namespace driver {
namespace {

// Stands in for the program behind the window. Each callback counts first and then runs its hook,
// so a hook sees its own call already counted. A hook left empty is skipped, because calling an
// empty std::function throws.
struct CountingEvents : ui::WindowEvents {
  void Showing() override {
    ++showing;
    if (on_showing) on_showing();
  }
  void CloseRequested() override {
    ++close_requests;
    if (on_close) on_close();
  }
  void LaunchClicked() override { ++launches; }
  int showing = 0;
  int close_requests = 0;
  int launches = 0;
  std::function<void()> on_showing;
  std::function<void()> on_close;
};

// Takes the first match, so the answer is unambiguous only while this process has a single window
// of that class. Null when there is none, which a caller has to check before using the handle.
HWND WindowOf(DWORD pid) {
  const std::vector<HWND> windows = TopLevelWindows(pid, kWindowClassWide);
  return windows.empty() ? nullptr : windows.front();
}

TEST(Win32Toolkit, EveryControlUsesTheMessageFontAndTheWindowTheProgramIcon) {
  ui::Win32Toolkit toolkit(GetModuleHandleW(nullptr), SW_HIDE);
  toolkit.Start();
  CountingEvents events;
  toolkit.CreateWindow(events);
  HWND window = WindowOf(GetCurrentProcessId());
  ASSERT_NE(window, nullptr);
  // Both icons are read from the window class, so an icon set on the window alone with WM_SETICON
  // would not satisfy these checks.
  EXPECT_NE(GetClassLongPtrW(window, GCLP_HICON), 0);
  EXPECT_NE(GetClassLongPtrW(window, GCLP_HICONSM), 0);

  NONCLIENTMETRICSW metrics{};
  // The system reads the structure's size from this field and fails the call if it is not filled
  // in.
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  for (HWND control : Children(window)) {
    SCOPED_TRACE(Utf8(Text(control)));
    // WM_GETFONT answers null for a control still on the system font, so the null check catches a
    // control that was never given one. The handle can be opened below because the control lives
    // in this process.
    const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW used{};
    ASSERT_EQ(GetObjectW(font, sizeof used, &used), static_cast<int>(sizeof used));
    EXPECT_STREQ(used.lfFaceName, metrics.lfMessageFont.lfFaceName);
    EXPECT_EQ(used.lfHeight, metrics.lfMessageFont.lfHeight);
  }
  EXPECT_EQ(events.showing, 0) << "creating the window raises no event";
}

TEST(Win32Toolkit, ViewHoldsTheDesignedDefaultsAndReadsBackWhatItSetWithoutEvents) {
  ui::Win32Toolkit toolkit(GetModuleHandleW(nullptr), SW_HIDE);
  toolkit.Start();
  CountingEvents events;
  ui::View& view = toolkit.CreateWindow(events);

  const launch::LaunchSettings defaults = launch::DesignedDefaults();
  for (const launch::SettingInfo& info : launch::kSettings) {
    SCOPED_TRACE(std::string(info.key));
    if (info.kind == launch::SettingKind::Flag) {
      EXPECT_EQ(view.Flag(info.setting), defaults.Flag(info.setting));
      // The opposite of the default is written, so a SetFlag that did nothing would fail the next
      // check.
      view.SetFlag(info.setting, !defaults.Flag(info.setting));
      EXPECT_EQ(view.Flag(info.setting), !defaults.Flag(info.setting));
    } else {
      EXPECT_EQ(view.Text(info.setting), defaults.Text(info.setting));
      // Any text, an entry or not, non-ASCII included (UTF-8 in, UTF-8 out), or none.
      for (const std::string text :
           {"1920", "\xC3\xA4 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xAE", "", "english"}) {
        // "1920" is only the beginning of the entry "1920x1080", so a list that completed it to
        // the entry would fail. The last character of the second text takes four bytes in UTF-8
        // and a surrogate pair in UTF-16, so both conversions must keep the pair together.
        view.SetText(info.setting, text);
        EXPECT_EQ(view.Text(info.setting), text);
      }
    }
  }
  // Longer than an edit control takes by default: the lists have no length limit.
  const std::string long_text(40000, '9');
  view.SetText(launch::Setting::Resolution, long_text);
  EXPECT_EQ(view.Text(launch::Setting::Resolution), long_text);

  EXPECT_TRUE(view.Enabled());
  view.SetEnabled(false);
  EXPECT_FALSE(view.Enabled());
  view.SetEnabled(true);
  EXPECT_TRUE(view.Enabled());
  // No count can go below zero, so a sum of zero means that none of the three events came.
  EXPECT_EQ(events.showing + events.close_requests + events.launches, 0)
      << "setting a control raised an event";

  // Unlike the setters, Close does raise its event, and before it returns: no message loop runs
  // here that could deliver it later.
  view.Close();
  EXPECT_EQ(events.close_requests, 1);
}

TEST(Win32Toolkit, ShowWindowPlacesThenRaisesShowingThenShows) {
  ui::Win32Toolkit toolkit(GetModuleHandleW(nullptr), SW_SHOWNORMAL);
  toolkit.Start();
  CountingEvents events;
  toolkit.CreateWindow(events);
  HWND window = WindowOf(GetCurrentProcessId());
  // Starts as true so that the check below also fails if the hook never ran.
  bool visible_while_showing = true;
  RECT place_while_showing{};
  // The hook runs inside ShowWindow and records the state at that moment; afterwards the window is
  // visible and its earlier state can no longer be read.
  events.on_showing = [&] {
    visible_while_showing = IsWindowVisible(window);
    GetWindowRect(window, &place_while_showing);
  };
  toolkit.ShowWindow();
  EXPECT_EQ(events.showing, 1);
  EXPECT_FALSE(visible_while_showing) << "the window was visible before Showing returned";
  const int width = place_while_showing.right - place_while_showing.left;
  const int height = place_while_showing.bottom - place_while_showing.top;
  // Whole-number division drops the half pixel: on a screen 1920 wide, a window 319 wide belongs
  // at 1601 / 2 = 800.
  EXPECT_EQ(place_while_showing.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2)
      << "not placed before Showing";
  EXPECT_EQ(place_while_showing.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  EXPECT_TRUE(IsWindowVisible(window));
}

TEST(Win32Toolkit, RunEndsAfterQuitOnceTheWaitingMessagesAreHandled) {
  ui::Win32Toolkit toolkit(GetModuleHandleW(nullptr), SW_HIDE);
  toolkit.Start();
  CountingEvents events;
  toolkit.CreateWindow(events);
  HWND window = WindowOf(GetCurrentProcessId());
  // The Launch button is the last child, so this depends on the order in which the controls are
  // created.
  HWND button = Children(window).back();

  // The close request ends the loop, as the program frame's close does.
  events.on_close = [&] { toolkit.Quit(); };
  // Posted, not sent: a sent message would be handled at once, before Run, and would not show that
  // the loop dispatches it.
  PostMessageW(window, WM_CLOSE, 0, 0);
  toolkit.Run();
  EXPECT_EQ(events.close_requests, 1);

  // Quit before Run (Autostart closes the window while it is being shown): Run handles what waits,
  // a click and a close here, and returns.
  PostMessageW(button, BM_CLICK, 0, 0);
  // Posted messages keep their order, so the click is handled before the close. The hook is still
  // set, so this close calls Quit again.
  PostMessageW(window, WM_CLOSE, 0, 0);
  toolkit.Run();
  EXPECT_EQ(events.launches, 1);
  EXPECT_EQ(events.close_requests, 2);
}

}  // namespace
}  // namespace driver
