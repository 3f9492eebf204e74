// The focus seen from outside the launcher: the control that has it keeps it across whatever takes
// the window's activation away (a minimise, another window, each box of the launcher), and after a
// box the window is active again.
#include <windows.h>

#include <functional>
#include <string>

#include "ui/win32/launcher_fixture.h"

namespace driver {
namespace {

class FocusTest : public LauncherTest {
 protected:
  bool IsActive() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetForegroundWindow() == window_ &&
           GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &info) && info.hwndActive == window_;
  }

  // Launch as the button's click reports it, without moving the focus: what a box then does to
  // the focus is the box's alone.
  void LaunchWithoutMovingTheFocus() const {
    HWND button = Control("Button1");
    PostMessageW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  }

  // Opens a box of the launcher's, checks it is the one expected and answers it with `button`.
  void AnswerBox(std::wstring_view text_start, std::wstring_view button) const {
    HWND box = WaitForBox();
    ASSERT_NE(box, nullptr) << "no box";
    bool found = false;
    for (const std::wstring& text : ChildTexts(box))
      if (text.rfind(text_start, 0) == 0) found = true;
    EXPECT_TRUE(found) << "not the box expected";
    EXPECT_TRUE(Answer(box, button));
  }

  void MinimiseAndRestore() const {
    PostMessageW(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(WaitFor([&] { return IsIconic(window_) != FALSE; }));
    PostMessageW(window_, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsIconic(window_) && IsWindowVisible(window_); }));
  }
};

// A window of the test's own that takes the activation away and gives it back.
void ActivateAnotherWindowAndBack(HWND launcher) {
  HWND other = CreateWindowExW(0, L"Static", L"another window", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 0, 200,
                               100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  // Until the launcher itself has seen that it lost the activation.
  const bool taken = WaitFor([&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetForegroundWindow() == other &&
           GetGUIThreadInfo(GetWindowThreadProcessId(launcher, nullptr), &info) &&
           info.hwndActive != launcher;
  });
  DestroyWindow(other);
  ASSERT_TRUE(taken) << "the other window did not become active";
  SetForegroundWindow(launcher);
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == launcher; }));
}

struct Interruption {
  const char* name;
  std::function<void()> prepare;  // the launcher folder and settings, before the start
  std::function<void()> act;
};

TEST_F(FocusTest, TheFocusedControlKeepsTheFocusAndTheWindowIsActiveAgain) {
  const Interruption interruptions[] = {
      {"minimise and restore", {}, [this] { MinimiseAndRestore(); }},
      {"another window's activation", {}, [this] { ActivateAnotherWindowAndBack(window_); }},
      {"missing-game box",
       {},
       [this] {
         LaunchWithoutMovingTheFocus();
         AnswerBox(kGameMissingWide, L"OK");
       }},
      {"start-failure box", [this] { folder_.PutGameBytes("this is no program\r\n"); },
       [this] {
         LaunchWithoutMovingTheFocus();
         AnswerBox(L"Unable to start", L"OK");
       }},
      {"error report", [this] { WriteBytes(folder_.Settings(), SettingsText({"Resolution=1920"})); },
       [this] {
         folder_.PutGame(StubGameExe());
         LaunchWithoutMovingTheFocus();
         AnswerBox(L"List index (1) out of bounds.", L"&OK");
       }},
  };
  for (const Interruption& interruption : interruptions) {
    SCOPED_TRACE(interruption.name);
    std::filesystem::remove(folder_.Settings());
    std::filesystem::remove(folder_.Path() / kGameWide);
    if (interruption.prepare) interruption.prepare();
    Start();
    ASSERT_TRUE(WaitFor([&] { return IsActive(); })) << "the window is not active at start";
    // Away from the first control, which the window would give the focus to by defaul
    ASSERT_TRUE(TabTo("ComboBox3")) << "the focus stays on " << FocusName();

    interruption.act();
    EXPECT_TRUE(WaitFor([&] { return IsActive(); })) << "the window is not active again";
    EXPECT_TRUE(WaitFor([&] { return FocusIsOn("ComboBox3"); })) << "the focus moved to " << FocusName();
    // And what was taken after the interruption is what a later one gives back.
    MinimiseAndRestore();
    EXPECT_TRUE(WaitFor([&] { return FocusIsOn("ComboBox3"); }))
        << "the focus moved to " << FocusName() << " after a restore";

    PostMessageW(window_, WM_CLOSE, 0, 0);
    EXPECT_EQ(launcher_->WaitForExit(), 0u);
  }
}

}  // namespace
}  // namespace driver
