// The launcher window as the system sees it: class, frame, place, the twelve controls, the lists,
// the tab order, the keys and the tooltips.
//
// Declarations up to Windows 10 (AdjustWindowRectExForDpi), for the types of what is looked up at
// run time.
#undef WINVER
#define WINVER 0x0A00
#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <utility>

#include "launch/settings.h"
#include "ui/texts.h"
#include "ui/win32/launcher_fixture.h"
#include "ui/win32/win32_api.h"

namespace driver {
namespace {

using LauncherWindowTest = LauncherTest;

TEST_F(LauncherWindowTest, IsTheDesignedFrameCentredOnThePrimaryScreen) {
  Start();
  EXPECT_EQ(ClassName(window_), kWindowClassWide);
  EXPECT_EQ(Text(window_), kTitleWide);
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

void ExpectTheDesignedControls(HWND window) {
  const std::vector<HWND> children = Children(window);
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
    const RECT place = RectIn(control, window);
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

TEST_F(LauncherWindowTest, ControlsHaveTheDesignedKindPlaceCaptionAndState) {
  Start();
  ExpectTheDesignedControls(window_);
}

// The screen's DPI and the visual style of the wine prefix, as the system reads them when a process
// starts. The prefix outlives the test run, and a run killed in the middle would leave what it set:
// every test of this program starts from the prefix's defaults (96 DPI, wine's light style), and
// each change is undone when its test ends.
struct ScreenLook {
  DWORD dpi = 96;
  bool themed = true;
};

void ApplyScreenLook(const ScreenLook& look) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      &key, nullptr) == ERROR_SUCCESS) {
    if (look.dpi == 96)
      RegDeleteValueW(key, L"LogPixels");
    else
      RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&look.dpi),
                     sizeof look.dpi);
    RegCloseKey(key);
  }
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager", 0,
                      nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
    const wchar_t* active = look.themed ? L"1" : L"0";
    RegSetValueExW(key, L"ThemeActive", 0, REG_SZ, reinterpret_cast<const BYTE*>(active),
                   2 * sizeof(wchar_t));
    RegCloseKey(key);
  }
}

class ScreenLookScope {
 public:
  explicit ScreenLookScope(const ScreenLook& look) { ApplyScreenLook(look); }
  ~ScreenLookScope() { ApplyScreenLook({}); }
  ScreenLookScope(const ScreenLookScope&) = delete;
  ScreenLookScope& operator=(const ScreenLookScope&) = delete;
};

class DefaultScreenLook : public ::testing::Environment {
 public:
  void SetUp() override { ApplyScreenLook({}); }
};
// GoogleTest owns the environments it is given.
[[maybe_unused]] const ::testing::Environment* const kDefaultScreenLook =
    ::testing::AddGlobalTestEnvironment(std::make_unique<DefaultScreenLook>().release());

// How a text of the window reads: its extent in pixels, measured in the launcher's process with
// the font of the control that shows it.
struct TextExtent {
  int width;
  int height;
  bool operator==(const TextExtent&) const = default;
};

// A font handle is only good in the process that made it, so the launcher measures for the test:
// ComboBox1's text field is given the control's own font (the handle travels as a number and means
// that font inside the launcher), lays out the text followed by a marker, and answers where the
// marker starts (the text's width) and how high its formatting line is (the font's line height).
// The field gets its own font and text back afterwards.
class LauncherMeasure {
 public:
  explicit LauncherMeasure(HWND field)
      : field_(field), font_(SendMessageW(field, WM_GETFONT, 0, 0)), text_(Text(field)) {}
  ~LauncherMeasure() {
    SendMessageW(field_, WM_SETFONT, static_cast<WPARAM>(font_), TRUE);
    SendMessageW(field_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text_.c_str()));
  }
  LauncherMeasure(const LauncherMeasure&) = delete;
  LauncherMeasure& operator=(const LauncherMeasure&) = delete;

  TextExtent Of(HWND control, std::wstring_view text) const {
    SendMessageW(field_, WM_SETFONT, static_cast<WPARAM>(SendMessageW(control, WM_GETFONT, 0, 0)), FALSE);
    const std::wstring marked = std::wstring(text) + L"|";
    SendMessageW(field_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(marked.c_str()));
    auto x = [this](std::size_t index) {
      return static_cast<int>(static_cast<short>(LOWORD(SendMessageW(field_, EM_POSFROMCHAR, index, 0))));
    };
    RECT line{};
    SendMessageW(field_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&line));
    return {x(text.size()) - x(0), static_cast<int>(line.bottom - line.top)};
  }

 private:
  HWND field_;
  LRESULT font_;
  std::wstring text_;
};

// The pixels of `rect` (in screen coordinates) as the screen shows them.
std::vector<COLORREF> ScreenPixels(const RECT& rect) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  std::vector<COLORREF> pixels;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  if (BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY)) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    pixels.resize(static_cast<std::size_t>(width * height));
    SelectObject(memory, previous);
    if (!GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS))
      pixels.clear();
  }
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

void Repaint(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// The pixels of `control` as the screen shows them, freshly painted: once the screen shows the same
// twice in a row. Under wine what a window paints reaches the screen when its thread next waits for
// messages, and the launcher's thread may be busy for a moment (its first controller reading loads
// XInput, slowly under an emulator).
std::vector<COLORREF> Pixels(HWND control) {
  Repaint(control);
  RECT rect{};
  GetWindowRect(control, &rect);
  std::vector<COLORREF> pixels = ScreenPixels(rect);
  std::vector<COLORREF> previous;
  WaitFor([&] {
    Sleep(50);
    previous = std::exchange(pixels, ScreenPixels(rect));
    return pixels == previous;
  });
  return pixels;
}

RECT ClientRectOnScreen(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

struct WindowTexts {
  std::map<std::wstring, TextExtent> extents;                 // by control name and text
  std::map<std::wstring, std::vector<COLORREF>> check_boxes;  // as drawn, by control name
  int list_entry_height = 0;                                  // an open list's entry
  int list_field_width = 0;                                   // the text area of a closed list's field
  int list_field_height = 0;
  std::map<std::wstring, int> control_widths;
};

WindowTexts MeasureWindowTexts(HWND window) {
  WindowTexts texts;
  const std::vector<HWND> children = Children(window);
  HWND field = FindWindowExW(children[5], nullptr, L"Edit", nullptr);
  if (!field) return texts;
  RECT area{};
  SendMessageW(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
  texts.list_field_width = area.right - area.left;
  texts.list_field_height = area.bottom - area.top;
  // The check boxes as drawn, before the measuring below changes anything; away from every control
  // so that none is drawn hot.
  SetCursorPos(0, 0);
  for (std::size_t i = 0; i < children.size(); ++i)
    if (ClassName(children[i]) == L"Button" && (Style(children[i]) & BS_TYPEMASK) == BS_AUTOCHECKBOX)
      texts.check_boxes[Wide(kExpected[i].name)] = Pixels(children[i]);
  const LauncherMeasure measure(field);
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::wstring name = Wide(kExpected[i].name);
    const RECT place = RectIn(children[i], window);
    texts.control_widths[name] = place.right - place.left;
    if (ClassName(children[i]) == L"ComboBox") {
      texts.list_entry_height = static_cast<int>(SendMessageW(children[i], CB_GETITEMHEIGHT, 0, 0));
      const auto count = SendMessageW(children[i], CB_GETCOUNT, 0, 0);
      for (LRESULT entry = 0; entry < count; ++entry) {
        std::wstring text(static_cast<std::size_t>(SendMessageW(children[i], CB_GETLBTEXTLEN, entry, 0)) + 1,
                          L'\0');
        text.resize(static_cast<std::size_t>(
            SendMessageW(children[i], CB_GETLBTEXT, entry, reinterpret_cast<LPARAM>(text.data()))));
        texts.extents[name + L" " + text] = measure.Of(children[i], text);
      }
    } else {
      texts.extents[name + L" " + std::wstring(kExpected[i].text)] =
          measure.Of(children[i], kExpected[i].text);
    }
  }
  return texts;
}

// The window in the player's language. Wine takes a program's UI language from the locale it is
// started under (LC_ALL, LC_MESSAGES, LANG; not LANGUAGE) and hands it on to the programs that
// program starts, so each language is a run of this program of its own: tests/ui/win32/in-each-locale
// runs it under each locale, naming the language the launcher must speak (VORNA_TEST_UI_LANGUAGE,
// its code). Every caption the language's, each check box wide enough for its caption in the
// window's font (the box, the gap before it and the text, measured in the launcher), grown only where its
// caption needs it and only into its room (never over the next control), every other control at its designed
// place; the missing game's box in the language too.
ui::Language LanguageOfThisRun() {
  const char* code = std::getenv("VORNA_TEST_UI_LANGUAGE");
  for (int i = 0; code && i <= static_cast<int>(ui::Language::SimplifiedChinese); ++i)
    if (ui::LanguageCode(static_cast<ui::Language>(i)) == code) return static_cast<ui::Language>(i);
  ADD_FAILURE() << "VORNA_TEST_UI_LANGUAGE names no language: " << (code ? code : "(unset)");
  return ui::Language::English;
}

using LanguageTest = LauncherTest;

TEST_F(LanguageTest, TheWindowSpeaksThePlayersLanguageAndEveryCaptionFits) {
  const ui::Language language = LanguageOfThisRun();
  Start();
  const std::vector<HWND> children = Children(window_);
  ASSERT_EQ(children.size(), ui::kLayout.size());
  HWND field = FindWindowExW(children[5], nullptr, L"Edit", nullptr);
  ASSERT_NE(field, nullptr);
  std::optional<LauncherMeasure> measure;
  measure.emplace(field);
  if (language == ui::Language::English) {
    ExpectTheDesignedControls(window_);
  } else {
    EXPECT_NE(Text(Control("CheckBox1")), Wide(ui::CaptionText(ui::kLayout[1]).english)) << "not translated";
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    const ui::ControlLayout& layout = ui::kLayout[i];
    SCOPED_TRACE(std::string(layout.name));
    const RECT place = RectIn(children[i], window_);
    const RECT& designed = kExpected[i].place;
    EXPECT_EQ(place.left, designed.left);
    EXPECT_EQ(place.top, designed.top);
    EXPECT_EQ(place.bottom - place.top, designed.bottom);
    if (layout.kind != ui::ControlKind::ComboBox) {
      EXPECT_EQ(Text(children[i]), Wide(ui::Translate(language, ui::CaptionText(layout))));
    }
    if (layout.kind != ui::ControlKind::CheckBox) {
      EXPECT_EQ(place.right - place.left, designed.right);
      continue;
    }
    // The box (13 pixels at 96 DPI) and at least the 3 pixels every style keeps before the caption;
    // grown, no more than a few pixels past that.
    const TextExtent caption = measure->Of(children[i], Text(children[i]));
    const int width = place.right - place.left;
    EXPECT_LE(caption.width + 13 + 3, width) << Utf8(Text(children[i])) << " is cut";
    if (width > designed.right) {
      EXPECT_LE(width, caption.width + 13 + 8) << "grown more than its caption needs";
    }
    // Its room: short of the next control on its rows, inside its group's client area.
    const RECT group = RectIn(children[static_cast<std::size_t>(layout.parent)], window_);
    EXPECT_LE(place.right, group.right - 2);
    for (std::size_t j = 0; j < children.size(); ++j) {
      const RECT o = RectIn(children[j], window_);
      const bool same_rows = o.top < place.bottom && place.top < o.bottom;
      if (j != i && ui::kLayout[j].parent == layout.parent && o.left >= place.left && same_rows) {
        EXPECT_LE(place.right, o.left) << "over " << ui::kLayout[j].name;
      }
    }
  }
  measure.reset();
  // The launcher's own box: the game is missing in this folder.
  Click(Control("Button1"));
  HWND box = WaitForBox();
  ASSERT_NE(box, nullptr);
  const std::wstring missing =
      Wide(ui::Format(ui::Translate(language, ui::kMissingGameText), {test_support::kGame}));
  EXPECT_NE(ChildWithText(box, missing), nullptr) << Utf8(missing);
  EXPECT_EQ(Text(box), Wide(test_support::kCaption));
  // The box's own button is the system's, in the system's language.
  HWND ok = GetDlgItem(box, IDOK);
  ASSERT_NE(ok, nullptr);
  Click(ok);
  EXPECT_TRUE(WaitFor([box] { return !IsWindow(box) || !IsWindowVisible(box); }));
}

// The outer size the system gives a window of `window`'s style around a client area of 313 x 212 at
// `dpi`: the caption and the frame grow with the DPI, so a launcher of that size runs at that DPI.
// Nullopt where the system cannot tell (before Windows 10).
std::optional<SIZE> FrameAt(HWND window, UINT dpi) {
  const auto adjust = ui::ModuleFunction<decltype(&::AdjustWindowRectExForDpi)>(
      GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi");
  if (!adjust) return std::nullopt;
  RECT frame{0, 0, 313, 212};
  adjust(&frame, static_cast<DWORD>(Style(window)), FALSE,
         static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)), dpi);
  return SIZE{frame.right - frame.left, frame.bottom - frame.top};
}

// How many pixels the widest entry of a list lacks in the closed list's field at 192 DPI, where the
// system's drop-down button takes twice its 96-DPI width from the designed 100 pixels (README).
constexpr int kListFieldShortfallAt192Dpi = 6;

// Above 96 DPI the window is the 96-DPI window: the same client area and places, and every text
// laid out by a font of the same pixel size, so every caption and entry reads as it does at 100 %;
// with the classic look and with a visual style, whose check box the window draws itself above
// 96 DPI.
TEST_F(LauncherWindowTest, AtEveryScreenDpiTheWindowReadsAsAt96) {
  const DWORD dpis[] = {96, 120, 144, 192};
  std::map<bool, std::map<std::wstring, std::vector<COLORREF>>> check_boxes_at96;
  for (const bool themed : {false, true}) {
    SCOPED_TRACE(themed ? "wine's light style" : "the classic look");
    std::optional<WindowTexts> at96;
    for (const DWORD dpi : dpis) {
      SCOPED_TRACE("LogPixels " + std::to_string(dpi));
      WindowTexts texts;
      {
        const ScreenLookScope look({dpi, themed});
        Start();
        if (const std::optional<SIZE> frame = FrameAt(window_, dpi)) {
          RECT outer{};
          GetWindowRect(window_, &outer);
          EXPECT_EQ(outer.right - outer.left, frame->cx) << "the launcher does not run at this DPI";
          EXPECT_EQ(outer.bottom - outer.top, frame->cy) << "the launcher does not run at this DPI";
          if (dpi > 96) {
            EXPECT_GT(frame->cy, FrameAt(window_, 96)->cy) << "the frame does not tell the DPI";
          }
        }
        RECT client{};
        GetClientRect(window_, &client);
        EXPECT_EQ(client.right, 313);
        EXPECT_EQ(client.bottom, 212);
        ExpectTheDesignedControls(window_);
        texts = MeasureWindowTexts(window_);
        PostMessageW(window_, WM_CLOSE, 0, 0);
        EXPECT_EQ(launcher_->WaitForExit(), 0u);
      }
      ASSERT_FALSE(texts.extents.empty()) << "nothing measured";
      // The widest entry of each list in the closed list's field.
      int widest = 0;
      for (const auto& [text, extent] : texts.extents)
        if (text.rfind(L"ComboBox", 0) == 0) widest = std::max(widest, extent.width);
      EXPECT_LE(widest, texts.list_field_width + (dpi == 192 ? kListFieldShortfallAt192Dpi : 0))
          << "the widest entry does not fit the field";
      if (dpi == 96) {
        check_boxes_at96[themed] = texts.check_boxes;
        at96 = texts;
        if (themed) continue;
        // Wine's fonts are not Windows' fonts: at 96 DPI the extents are shown, not judged.
        std::cout << "[ NOTE     ] at 96 DPI: list field text area " << texts.list_field_width << " x "
                  << texts.list_field_height << ", open list entry height " << texts.list_entry_height
                  << "\n";
        for (const auto& [text, extent] : texts.extents)
          std::cout << "[ NOTE     ]   " << Utf8(text) << ": " << extent.width << " x " << extent.height
                    << " (control " << texts.control_widths[text.substr(0, text.find(L' '))] << " wide)\n";
        continue;
      }
      ASSERT_TRUE(at96);
      // The field's width is the system's: its drop-down button grows with the DPI.
      std::cout << "[ NOTE     ] at " << dpi << " DPI: list field text area " << texts.list_field_width
                << " x " << texts.list_field_height << "\n";
      EXPECT_EQ(texts.list_field_height, at96->list_field_height);
      EXPECT_EQ(texts.list_entry_height, at96->list_entry_height);
      // Each check box is drawn as at 96 DPI: the system's box grows with the DPI and would take the
      // caption's room.
      for (const auto& [name, pixels] : at96->check_boxes) {
        SCOPED_TRACE(Utf8(name));
        EXPECT_FALSE(pixels.empty());
        EXPECT_TRUE(texts.check_boxes[name] == pixels) << "drawn otherwise than at 96 DPI";
      }
      for (const auto& [text, extent] : at96->extents) {
        SCOPED_TRACE(Utf8(text));
        ASSERT_EQ(texts.extents.count(text), 1u);
        EXPECT_EQ(texts.extents[text].width, extent.width);
        EXPECT_EQ(texts.extents[text].height, extent.height);
      }
    }
  }
  EXPECT_NE(check_boxes_at96[true], check_boxes_at96[false]) << "the visual style was not switched on";
}

// Where a capture differs from the one expected, for a failure's message.
std::string Difference(const std::vector<COLORREF>& pixels, const std::vector<COLORREF>& expected,
                       int width) {
  if (pixels.size() != expected.size())
    return std::to_string(pixels.size()) + " pixels instead of " + std::to_string(expected.size());
  std::size_t count = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i)
    if (pixels[i] != expected[i] && count++ == 0) first = i;
  std::ostringstream text;
  text << count << " pixel(s) differ, the first at (" << first % static_cast<std::size_t>(width) << ", "
       << first / static_cast<std::size_t>(width) << "): 0x" << std::hex << pixels[first] << " instead of 0x"
       << expected[first];
  return text.str();
}

// The 32-bit shipping file against its x86_64 twin: started in turn on the same screen, each with
// a fresh settings file, the two windows show the same pixels at 96 DPI, under the classic look and
// under wine's light style. Only a run against another file than the twin has anything to compare.
using ShippingTwinTest = LauncherTest;

TEST_F(ShippingTwinTest, WindowAt96DpiShowsTheTwinsPixels) {
  if (fs::equivalent(LauncherExe(), TwinExe())) GTEST_SKIP() << "the launcher under test is the twin itself";
  for (const bool themed : {false, true}) {
    SCOPED_TRACE(themed ? "wine's light style" : "the classic look");
    const ScreenLookScope look({96, themed});
    // Away from every control, so that none is drawn hot and no tooltip shows.
    SetCursorPos(0, 0);

    // The twin's window once painted: the screen shows it the same twice in a row, and not as one
    // plain colour.
    std::vector<COLORREF> twin_pixels;
    {
      const LauncherFolder twin_folder;
      twin_folder.PutLauncher(TwinExe());
      const Process twin(twin_folder.Launcher(), L"", twin_folder.Outside());
      HWND twin_window = WaitForWindow(twin.Id(), kWindowClassWide);
      ASSERT_NE(twin_window, nullptr) << "the twin's window did not appear";
      Repaint(twin_window);
      std::vector<COLORREF> previous;
      ASSERT_TRUE(WaitFor([&] {
        previous = std::exchange(twin_pixels, ScreenPixels(ClientRectOnScreen(twin_window)));
        return !twin_pixels.empty() && twin_pixels == previous &&
               std::count(twin_pixels.begin(), twin_pixels.end(), twin_pixels.front()) <
                   static_cast<std::ptrdiff_t>(twin_pixels.size());
      })) << "the twin's window was not drawn";
      PostMessageW(twin_window, WM_CLOSE, 0, 0);
      ASSERT_EQ(twin.WaitForExit(), 0u);
    }

    std::filesystem::remove(folder_.Settings());
    Start();
    Repaint(window_);
    const RECT client = ClientRectOnScreen(window_);
    std::vector<COLORREF> pixels;
    EXPECT_TRUE(WaitFor([&] {
      pixels = ScreenPixels(client);
      return pixels == twin_pixels;
    })) << Difference(pixels, twin_pixels, client.right - client.left);
    PostMessageW(window_, WM_CLOSE, 0, 0);
    EXPECT_EQ(launcher_->WaitForExit(), 0u);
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
