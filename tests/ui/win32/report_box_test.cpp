// The error report's two boxes, the system's task dialog and the own box for systems without one,
// shown in this process and answered from a second thread in every way a user can answer them.
#include <windows.h>
// After windows.h.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <string>
#include <thread>

#include "ui/win32/driver.h"
#include "ui/win32/error_report.h"

namespace driver {
namespace {

enum class Action { OkButton, AbortButton, Enter, Escape, CloseButton, AccessKeyO };

struct Case {
  const char* name;
  Action action;
  ui::ReportAnswer expected;
};

constexpr Case kCases[] = {
    {"OK button", Action::OkButton, ui::ReportAnswer::Ok},
    {"Abort button", Action::AbortButton, ui::ReportAnswer::Abort},
    {"Enter on the default button", Action::Enter, ui::ReportAnswer::Ok},
    {"Escape", Action::Escape, ui::ReportAnswer::Ok},
    {"close button", Action::CloseButton, ui::ReportAnswer::Ok},
    {"access key O with the focus on Abort", Action::AccessKeyO, ui::ReportAnswer::Ok},
};

constexpr wchar_t kText[] =
    L"Disk full.\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to kill the program.";

// What the answering thread saw of the box.
struct Seen {
  bool found = false;
  bool text = false;
  bool ok = false;
  bool abort = false;
  bool ok_is_default = false;
  bool icon = false;
  bool answered = false;  // the box went away after the action, not after the watchdog's Abort
};

void Act(HWND box, Action action) {
  HWND ok = ChildWithText(box, ui::kReportOkText);
  HWND abort = ChildWithText(box, ui::kReportAbortText);
  switch (action) {
    case Action::OkButton:
      Click(ok);
      break;
    case Action::AbortButton:
      Click(abort);
      break;
    case Action::Enter:
      PressKey(FocusOf(box), VK_RETURN);
      break;
    case Action::Escape:
      PressKey(FocusOf(box), VK_ESCAPE);
      break;
    case Action::CloseButton:
      PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case Action::AccessKeyO:
      // From Abort, so that only the access key can choose OK.
      SendMessageW(box, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(abort), TRUE);
      WaitFor([&] { return FocusOf(box) == abort; }, std::chrono::seconds(5));
      PostMessageW(abort, WM_CHAR, L'o', 1);
      break;
  }
}

// Shows the box through `show` (with a caption no other box has) and answers it with `action`.
template <typename Show>
ui::ReportAnswer ShowAndAnswer(Show show, Action action, Seen& seen) {
  static std::atomic<int> counter{0};
  const std::wstring caption = L"Report box " + std::to_wstring(++counter);
  std::thread answerer([&] {
    HWND box = nullptr;
    seen.found = WaitFor([&] {
      for (HWND window : TopLevelWindows(GetCurrentProcessId(), L"#32770"))
        if (IsWindowVisible(window) && Text(window) == caption) box = window;
      return box != nullptr;
    });
    if (!seen.found) return;
    HWND ok = ChildWithText(box, ui::kReportOkText);
    seen.text = ChildWithText(box, kText) != nullptr;
    seen.ok = ok != nullptr;
    seen.abort = ChildWithText(box, ui::kReportAbortText) != nullptr;
    const LRESULT default_id = SendMessageW(box, DM_GETDEFID, 0, 0);
    seen.ok_is_default =
        HIWORD(default_id) == DC_HASDEFID && LOWORD(default_id) == IDOK && ok && GetDlgCtrlID(ok) == IDOK;
    for (HWND child : Children(box))
      if (ClassName(child) == L"Static" && (Style(child) & SS_TYPEMASK) == SS_ICON &&
          SendMessageW(child, STM_GETICON, 0, 0) != 0)
        seen.icon = true;
    Act(box, action);
    seen.answered = WaitFor([&] { return !IsWindow(box); }, std::chrono::seconds(10));
    if (!seen.answered) PostMessageW(box, WM_COMMAND, IDABORT, 0);  // unblock the test: it fails
  });
  const ui::ReportAnswer answer = show(caption);
  answerer.join();
  return answer;
}

void ExpectTheReport(const Seen& seen) {
  EXPECT_TRUE(seen.found) << "no box";
  EXPECT_TRUE(seen.text) << "the text is not shown exactly";
  EXPECT_TRUE(seen.ok);
  EXPECT_TRUE(seen.abort);
  EXPECT_TRUE(seen.ok_is_default);
  EXPECT_TRUE(seen.icon) << "no icon";
  EXPECT_TRUE(seen.answered) << "the action did not answer the box";
}

class ReportBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // As the launcher does at start: the common controls (version 6, by the manifest) are loaded.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
  }
};

// Wine's task dialog ignores Escape (it ends the box only on its close button); Windows documents
// Escape as cancelling a box that allows cancellation.

TEST_F(ReportBoxTest, TaskDialogAnswersAsTheUserChose) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.action == Action::Escape && RunningOnWine()) {
      std::cout << "[ NOTE     ] not checked under Wine: Escape in the task dialog\n";
      continue;
    }
    Seen seen;
    bool shown = true;
    const ui::ReportAnswer answer = ShowAndAnswer(
        [&](const std::wstring& caption) {
          const auto result = ui::ShowTaskDialogReport(nullptr, caption, kText);
          shown = result.has_value();
          return result.value_or(ui::ReportAnswer::Abort);
        },
        c.action, seen);
    ASSERT_TRUE(shown) << "this system has version 6 of the common controls: the task dialog must be used";
    ExpectTheReport(seen);
    EXPECT_EQ(answer, c.expected);
  }
}

TEST_F(ReportBoxTest, OwnBoxAnswersAsTheUserChose) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Seen seen;
    const ui::ReportAnswer answer = ShowAndAnswer(
        [](const std::wstring& caption) { return ui::ShowOwnReportBox(nullptr, caption, kText); }, c.action,
        seen);
    ExpectTheReport(seen);
    EXPECT_EQ(answer, c.expected);
  }
}

}  // namespace
}  // namespace driver
