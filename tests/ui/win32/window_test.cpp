// The launcher window as the system sees it: class, frame, place, the twelve controls, the lists,
// the tab order, the keys and the tooltips.
#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "launch/settings.h"
#include "ui/win32/launcher_fixture.h"

namespace driver {
namespace {

using LauncherWindowTest = LauncherTest;

TEST_F(LauncherWindowTest, IsTheDesignedFrameCentredOnThePrimaryScreen) {
  Start();
  EXPECT_EQ(ClassName(window_), L"TVornaForm");
  EXPECT_EQ(Text(window_), L"Vorna Launcher");
  RECT client{};
  GetClientRect(window_, &client);
  EXPECT_EQ(client.right, 313);
  EXPECT_EQ(client.bottom, 212);

  const LONG_PTR style = Style(window_);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX) << "the window must not be maximisable";
  EXPECT_FALSE(style & WS_THICKFRAME) << "the window must not be resizable";
  EXPECT_FALSE(style & WS_CHILD);

  RECT frame{};
  GetWindowRect(window_, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
}

struct ExpectedControl {
  std::string_view name;
  std::wstring_view window_class;
  LONG type;  // the button type bits (BS_TYPEMASK) or the combo box type bits
  std::wstring_view text;
  RECT place;  // left, top, width, height in the window's client area
  bool focusable;
  int checked;  // BST_CHECKED, BST_UNCHECKED, or -1 for no check box
};

// Every place is the table's: the window's client area for the group boxes and the button, the
// group box's client area (2 pixels in, 18 down) for the setting controls.
constexpr ExpectedControl kExpected[] = {
    {"GroupBox1", L"Button", BS_GROUPBOX, L"Main settings", {12, 9, 289, 121}, false, -1},
    {"CheckBox1", L"Button", BS_AUTOCHECKBOX, L"Windowed", {30, 31, 77, 19}, true, BST_UNCHECKED},
    {"CheckBox2", L"Button", BS_AUTOCHECKBOX, L"VSync", {30, 54, 52, 19}, true, BST_CHECKED},
    {"CheckBox3", L"Button", BS_AUTOCHECKBOX, L"Post Process", {30, 77, 86, 19}, true, BST_CHECKED},
    {"CheckBox6", L"Button", BS_AUTOCHECKBOX, L"No music", {30, 100, 71, 19}, true, BST_UNCHECKED},
    {"ComboBox1", L"ComboBox", CBS_DROPDOWN, L"1920x1080", {181, 31, 100, 23}, true, -1},
    {"ComboBox2", L"ComboBox", CBS_DROPDOWN, L"60fps", {181, 63, 100, 23}, true, -1},
    {"ComboBox3", L"ComboBox", CBS_DROPDOWN, L"english", {181, 96, 100, 23}, true, -1},
    {"GroupBox2", L"Button", BS_GROUPBOX, L"Other settings", {12, 135, 203, 66}, false, -1},
    {"CheckBox4", L"Button", BS_AUTOCHECKBOX, L"Dev mode", {30, 163, 74, 19}, true, BST_UNCHECKED},
    {"CheckBox5", L"Button", BS_AUTOCHECKBOX, L"Autostart", {130, 163, 69, 19}, true, BST_UNCHECKED},
    {"Button1", L"Button", BS_PUSHBUTTON, L"Launch", {226, 141, 76, 60}, true, -1},
};

TEST_F(LauncherWindowTest, ControlsHaveTheDesignedKindPlaceCaptionAndState) {
  Start();
  const std::vector<HWND> children = Children(window_);
  ASSERT_EQ(children.size(), std::size(kExpected));
  for (std::size_t i = 0; i < children.size(); ++i) {
    const ExpectedControl& expected = kExpected[i];
    SCOPED_TRACE(std::string(expected.name));
    HWND control = children[i];
    EXPECT_EQ(ClassName(control), expected.window_class);
    const LONG_PTR style = Style(control);
    const LONG type = static_cast<LONG>(style & (expected.window_class == L"ComboBox" ? 3 : BS_TYPEMASK));
    EXPECT_EQ(type, expected.type);
    EXPECT_EQ(Text(control), expected.text);
    const RECT place = RectIn(control, window_);
    EXPECT_EQ(place.left, expected.place.left);
    EXPECT_EQ(place.top, expected.place.top);
    EXPECT_EQ(place.right - place.left, expected.place.right) << "width";
    EXPECT_EQ(place.bottom - place.top, expected.place.bottom) << "height";
    EXPECT_EQ((style & WS_TABSTOP) != 0, expected.focusable);
    EXPECT_TRUE(IsWindowVisible(control));
    EXPECT_TRUE(IsWindowEnabled(control));
    if (expected.checked >= 0) {
      EXPECT_EQ(SendMessageW(control, BM_GETCHECK, 0, 0), expected.checked);
    }
  }
}

TEST_F(LauncherWindowTest, ListsOfferTheChoicesInOrderEightAtATime) {
  Start();
  struct List {
    std::string_view name;
    std::span<const std::string_view> choices;
    int selected;
  };
  const List lists[] = {{"ComboBox1", launch::kResolutionChoices, 0},
                        {"ComboBox2", launch::kFpsChoices, 0},
                        {"ComboBox3", launch::kLanguageChoices, 1}};
  for (const List& list : lists) {
    SCOPED_TRACE(std::string(list.name));
    HWND combo = Control(list.name);
    const LONG_PTR style = Style(combo);
    EXPECT_TRUE(style & CBS_AUTOHSCROLL);
    EXPECT_FALSE(style & CBS_SORT);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), list.selected);
    std::vector<std::wstring> entries;
    const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring entry(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
      entry.resize(static_cast<std::size_t>(
          SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()))));
      entries.push_back(entry);
    }
    std::vector<std::wstring> expected;
    for (std::string_view choice : list.choices) expected.push_back(Wide(choice));
    EXPECT_EQ(entries, expected);

    EXPECT_EQ(SendMessageW(combo, CB_GETMINVISIBLE, 0, 0), 8);
    // Dropped down, the list is exactly eight entries high (every list has more than eight or,
    // for the rates, all of its six).
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    HWND dropped = WaitForWindow(launcher_->Id(), L"ComboLBox");
    ASSERT_NE(dropped, nullptr);
    RECT inside{};
    GetClientRect(dropped, &inside);
    const auto entry_height = SendMessageW(dropped, LB_GETITEMHEIGHT, 0, 0);
    ASSERT_GT(entry_height, 0);
    EXPECT_EQ(inside.bottom / entry_height, std::min<LRESULT>(count, 8));
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(dropped); }));
  }
}

constexpr std::string_view kTabOrder[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox6",
                                          "ComboBox1", "ComboBox2", "ComboBox3", "CheckBox4",
                                          "CheckBox5", "Button1",   "CheckBox1"};

TEST_F(LauncherWindowTest, DialogNavigationWalksTheDesignedTabOrder) {
  Start();
  HWND item = GetNextDlgTabItem(window_, nullptr, FALSE);
  for (std::string_view name : kTabOrder) {
    EXPECT_EQ(item, Control(name)) << name;
    item = GetNextDlgTabItem(window_, item, FALSE);
  }
  // Backwards from the first control comes the last.
  EXPECT_EQ(GetNextDlgTabItem(window_, Control("CheckBox1"), TRUE), Control("Button1"));
}

TEST_F(LauncherWindowTest, TabKeyMovesTheFocusInTheDesignedOrderAndRoundAgain) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return FocusIsOn("CheckBox1"); })) << "the first control has no focus";
  for (std::size_t i = 1; i < std::size(kTabOrder); ++i) {
    PressKey(FocusOf(window_), VK_TAB);
    EXPECT_TRUE(WaitFor([&] { return FocusIsOn(kTabOrder[i]); })) << "Tab should reach " << kTabOrder[i];
  }
}

TEST_F(LauncherWindowTest, EnterPressesTheLaunchButtonOnlyWhenItHasTheFocus) {
  Start();  // no game in the folder: a launch shows the missing-game box
  ASSERT_TRUE(WaitFor([&] { return FocusIsOn("CheckBox1"); }));
  PressKey(FocusOf(window_), VK_RETURN);
  // Keys are handled in order: once the Tab after it has moved the focus, the Enter was handled.
  PressKey(FocusOf(window_), VK_TAB);
  ASSERT_TRUE(WaitFor([&] { return FocusIsOn("CheckBox2"); }));
  EXPECT_TRUE(NoBox()) << "Enter on a check box launched";
  EXPECT_EQ(SendMessageW(Control("CheckBox1"), BM_GETCHECK, 0, 0), BST_UNCHECKED);

  ASSERT_TRUE(TabTo("Button1"));
  PressKey(Control("Button1"), VK_RETURN);
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr) << "Enter on the focused Launch button did not launch";
  EXPECT_TRUE(Answer(box, L"OK"));
}

TEST_F(LauncherWindowTest, EscapeDoesNothing) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return FocusIsOn("CheckBox1"); }));
  PressKey(FocusOf(window_), VK_ESCAPE);
  PressKey(FocusOf(window_), VK_TAB);
  ASSERT_TRUE(WaitFor([&] { return FocusIsOn("CheckBox2"); }));
  EXPECT_TRUE(launcher_->Running());
  EXPECT_TRUE(IsWindowVisible(window_));
}

TEST_F(LauncherWindowTest, EachHintedControlHasItsTooltipWithItsOwnTimes) {
  Start();
  struct Hint {
    std::string_view control;
    bool list;
    std::wstring_view text;
  };
  const Hint hints[] = {
      {"CheckBox1", false, L"Enabling may work around some startup issues"},
      {"CheckBox2", false, L"Performance may slightly improve if disabled"},
      {"CheckBox3", false, L"Disabling may work around some startup issues"},
      {"CheckBox6", false, L"Disable music in game"},
      {"ComboBox1", true, L"Forces a specific window resolution"},
      {"ComboBox2", true, L"Lowering may improve frame rate consistency (press 0 to show FPS counter)"},
      {"ComboBox3", true, L"Run game in the specified language"},
      {"CheckBox4", false, L"Enable level editor in game + unlock all levels (press F11 to open editor)"},
      {"CheckBox5", false, L"Don't show this window"},
  };
  // One tooltip window per hinted control, each with the control (and a list's text field) as its
  // tools: nine windows, twelve tools; the button and the group boxes have none.
  const std::vector<HWND> tips = TopLevelWindows(launcher_->Id(), TOOLTIPS_CLASSW);
  EXPECT_EQ(tips.size(), std::size(hints));
  LRESULT tools = 0;
  for (HWND tip : tips) tools += SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0);
  EXPECT_EQ(tools, 12);

  for (const Hint& hint : hints) {
    SCOPED_TRACE(std::string(hint.control));
    // Over a list, the pointer rests on its text field, a window of its own.
    HWND target = Control(hint.control);
    if (hint.list) target = FindWindowExW(target, nullptr, L"Edit", nullptr);
    ASSERT_NE(target, nullptr);
    RECT rect{};
    GetWindowRect(target, &rect);
    SetCursorPos(rect.left + 5, (rect.top + rect.bottom) / 2);
    HWND shown = nullptr;
    EXPECT_TRUE(WaitFor([&] {
      for (HWND tip : tips)
        if (IsWindowVisible(tip) && Text(tip) == hint.text) shown = tip;
      return shown != nullptr;
    })) << "no tooltip";
    if (shown) {
      EXPECT_EQ(SendMessageW(shown, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 500);
      EXPECT_EQ(SendMessageW(shown, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0),
                2500 + 200 * static_cast<LRESULT>(hint.text.size()));
    }
    // Away from every control, so that the next control's tooltip starts afresh.
    SetCursorPos(0, 0);
    EXPECT_TRUE(WaitFor([&] { return !shown || !IsWindowVisible(shown); }));
  }
}

TEST_F(LauncherWindowTest, MinimisingAndRestoringKeepTheWindowAndStoreNothing) {
  Start();
  const std::string stored = ReadBytes(folder_.Settings());
  SendMessageW(Control("ComboBox2"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"24fps"));
  PostMessageW(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(WaitFor([&] { return IsIconic(window_) != FALSE; }));
  PostMessageW(window_, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(WaitFor([&] { return !IsIconic(window_) && IsWindowVisible(window_); }));
  EXPECT_TRUE(launcher_->Running());
  EXPECT_EQ(ReadBytes(folder_.Settings()), stored);
  EXPECT_EQ(Text(Control("ComboBox2")), L"24fps");
  RECT client{};
  GetClientRect(window_, &client);
  EXPECT_EQ(client.right, 313);
  EXPECT_EQ(client.bottom, 212);
}

// The three ways a user closes the window all store the settings and end the program.
TEST_F(LauncherWindowTest, EveryCloseStoresTheSettingsAndEndsWithExitCodeZero) {
  struct Close {
    const char* name;
    void (*request)(HWND window);
  };
  const Close closes[] = {
      {"close button", [](HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); }},
      {"system menu", [](HWND window) { PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Alt+F4", [](HWND window) { PressAltKey(FocusOf(window) ? FocusOf(window) : window, VK_F4); }},
  };
  for (const Close& close : closes) {
    SCOPED_TRACE(close.name);
    std::filesystem::remove(folder_.Settings());
    Start();
    Click(Control("CheckBox1"));
    ASSERT_TRUE(
        WaitFor([&] { return SendMessageW(Control("CheckBox1"), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
    SendMessageW(Control("ComboBox2"), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"24fps"));
    close.request(window_);
    EXPECT_EQ(launcher_->WaitForExit(), 0u);
    EXPECT_EQ(ReadBytes(folder_.Settings()), SettingsText({"Windowed=1", "FPS=24fps"}));
  }
}

}  // namespace
}  // namespace driver
