// The launcher window's designed layout, as data: both toolkits build the window from this table.
//
// The table is the design at 96 DPI in the Windows user-interface font. A setting control's place is
// relative to its group box's client area. The Win32 window uses the table's pixels unchanged, with
// the client area kGroupFrame* inside the box; the Qt window scales the whole table by one factor
// (LayoutFactor) and places the setting controls in the content area its style gives the box.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "launch/settings.h"

namespace ui {

// The screen DPI the design was made for.
inline constexpr int kDesignDpi = 96;
inline constexpr std::string_view kWindowClass = "TVornaForm";
inline constexpr int kClientWidth = 313;
inline constexpr int kClientHeight = 212;

// The designed group boxes' client areas lie 2 pixels in from the sides and the bottom and 18
// pixels below the box's top edge (the frame and its caption). The Win32 window places by these.
inline constexpr int kGroupFrameSide = 2;
inline constexpr int kGroupFrameTop = 18;

// Tooltips: shown after the pointer rests this long, hidden after base + per-character time.
inline constexpr int kTooltipInitialMs = 500;
inline constexpr int kTooltipVisibleBaseMs = 2500;
inline constexpr int kTooltipVisiblePerCharMs = 200;

// Drop-down lists show this many entries at a time.
inline constexpr int kListVisibleEntries = 8;

enum class ControlKind { GroupBox, CheckBox, ComboBox, Button };

struct ControlLayout {
  std::string_view name;
  ControlKind kind;
  int parent;  // index of the parent group box in kLayout, or -1 for the window
  int left, top, width, height;
  std::string_view caption;
  std::string_view hint;                   // empty: no tooltip
  std::optional<launch::Setting> setting;  // the launch setting the control holds
};

// In creation order, which is also the window's tab order: CheckBox1, 2, 3, 6, ComboBox1, 2, 3,
// CheckBox4, 5, Button1, and round again. Group boxes take no focus.
inline constexpr std::array<ControlLayout, 12> kLayout = {{
    {"GroupBox1", ControlKind::GroupBox, -1, 12, 9, 289, 121, "Main settings", "", std::nullopt},
    {"CheckBox1", ControlKind::CheckBox, 0, 16, 4, 77, 19, "Windowed",
     "Enabling may work around some startup issues", launch::Setting::Windowed},
    {"CheckBox2", ControlKind::CheckBox, 0, 16, 27, 52, 19, "VSync",
     "Performance may slightly improve if disabled", launch::Setting::VSync},
    {"CheckBox3", ControlKind::CheckBox, 0, 16, 50, 86, 19, "Post Process",
     "Disabling may work around some startup issues", launch::Setting::PostProcess},
    {"CheckBox6", ControlKind::CheckBox, 0, 16, 73, 71, 19, "No music", "Disable music in game",
     launch::Setting::NoMusic},
    {"ComboBox1", ControlKind::ComboBox, 0, 167, 4, 100, 23, "", "Forces a specific window resolution",
     launch::Setting::Resolution},
    {"ComboBox2", ControlKind::ComboBox, 0, 167, 36, 100, 23, "",
     "Lowering may improve frame rate consistency (press 0 to show FPS counter)", launch::Setting::FPS},
    {"ComboBox3", ControlKind::ComboBox, 0, 167, 69, 100, 23, "", "Run game in the specified language",
     launch::Setting::Language},
    {"GroupBox2", ControlKind::GroupBox, -1, 12, 135, 203, 66, "Other settings", "", std::nullopt},
    {"CheckBox4", ControlKind::CheckBox, 8, 16, 10, 74, 19, "Dev mode",
     "Enable level editor in game + unlock all levels (press F11 to open editor)", launch::Setting::DevMode},
    {"CheckBox5", ControlKind::CheckBox, 8, 116, 10, 69, 19, "Autostart", "Don't show this window",
     launch::Setting::Autostart},
    {"Button1", ControlKind::Button, -1, 226, 141, 76, 60, "Launch", "", std::nullopt},
}};

// The row of kLayout that holds `setting`'s control. Every setting has one (checked where the
// table is compiled).
constexpr std::size_t ControlIndex(launch::Setting setting) {
  std::size_t i = 0;
  while (i < kLayout.size() && kLayout[i].setting != setting) ++i;
  return i;
}

// The row of the Launch button.
inline constexpr std::size_t kLaunchButton = [] {
  std::size_t i = 0;
  while (i < kLayout.size() && kLayout[i].kind != ControlKind::Button) ++i;
  return i;
}();

// How long a control's tooltip stays visible; `hint` is UTF-8, and each character counts once
// (a translated hint's, too).
constexpr int TooltipVisibleMs(std::string_view hint) {
  int characters = 0;
  for (char c : hint)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  return kTooltipVisibleBaseMs + kTooltipVisiblePerCharMs * characters;
}

// Where the window's top-left corner goes: centred on the primary screen, frame included, each
// division truncated towards zero. `width` and `height` are the full window's.
struct Point {
  int x, y;
};
constexpr Point CentredPlace(int screen_width, int screen_height, int width, int height) {
  return {(screen_width - width) / 2, (screen_height - height) / 2};
}

// Scaling the design (the Qt window). Sizes are in the toolkit's own pixels.
struct Size {
  int width = 0, height = 0;
  bool operator==(const Size&) const = default;
};
struct Margins {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Margins&) const = default;
};
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// What the toolkit measured, one entry per kLayout row. `least`: the least size at which the
// control shows its text whole and gets the height its style asks for (a zero dimension asks
// nothing). `frame`: for a group box, how far its content area lies inside the box on each side
// (its frame and caption); unused for the other controls.
struct LayoutNeeds {
  std::array<Size, kLayout.size()> least{};
  std::array<Margins, kLayout.size()> frame{};
};

// A caption longer than the design's (a translation) may widen its setting control into the free room
// to its right within its group: up to kControlGap short of the nearest control to its right whose
// rows overlap its own, or, with none, up to its group's designed client area's right edge. Group
// boxes, the lists and the button keep their widths. The answer is the right edge of that room in
// design pixels, within the group's client area; for a control that keeps its width, its own right
// edge.
inline constexpr int kControlGap = 4;
constexpr int RoomRight(std::size_t index) {
  const ControlLayout& c = kLayout[index];
  const int own_right = c.left + c.width;
  if (c.parent < 0 || c.kind != ControlKind::CheckBox) return own_right;
  int right = kLayout[static_cast<std::size_t>(c.parent)].width - 2 * kGroupFrameSide;
  for (const ControlLayout& other : kLayout) {
    const bool same_rows = other.top < c.top + c.height && c.top < other.top + other.height;
    if (other.parent == c.parent && &other != &c && same_rows && other.left >= own_right)
      right = other.left - kControlGap < right ? other.left - kControlGap : right;
  }
  return right;
}

// The width kLayout[index] takes at the design's own size (factor 1) to show a caption whose
// least width is `need`: its designed width, or, for a caption that needs more, as much more as its
// room (RoomRight) allows. A caption wider than that room is cut: its translation has to be made
// shorter.
constexpr int FittedWidth(std::size_t index, int need) {
  const ControlLayout& c = kLayout[index];
  if (need <= c.width) return c.width;
  const int room = RoomRight(index) - c.left;
  return need < room ? need : room;
}

// `designed` scaled by `factor`: each edge is scaled and rounded to the nearest pixel, so that
// controls that touch or keep a gap in the design still do.
Rect Scaled(const Rect& designed, double factor);

// The designed rectangle of kLayout[index] (within its parent's client area).
constexpr Rect Designed(std::size_t index) {
  return {kLayout[index].left, kLayout[index].top, kLayout[index].width, kLayout[index].height};
}

// Whether the design scaled by `factor` meets `needs`: every control (scaled as Scaled does) at least
// as large as its least size, and every setting control, placed at its scaled place from the
// top-left corner of its group box's content area, inside that area.
bool LayoutFits(const LayoutNeeds& needs, double factor);

// Each control's place at `factor` for the texts the window shows, whose measures are `shown`: the
// design scaled (Scaled), a caption wider than that grown into its room (RoomRight, scaled as an
// edge), never past its group's content area (the scaled box less `shown.frame`). For texts that
// fit the scaled design, the scaled design itself.
std::array<Rect, kLayout.size()> FittedPlaces(const LayoutNeeds& shown, double factor);

// The one factor for a window whose design texts (the English captions) measure `design` and whose
// shown texts (their translations) measure `shown`: LayoutFactor(design), so the shown language
// never changes the scale, unless a shown text does not fit even in its room there (FittedPlaces);
// then the least factor above it, in kFactorStep, at which every shown text fits, up to kMaxFactor.
// For English (`shown` as `design`) it is LayoutFactor(design).
double LayoutFactor(const LayoutNeeds& design, const LayoutNeeds& shown);

// The one factor the whole design is scaled by: 1 when the design meets `needs` as it is, else the
// least factor above 1 (in steps of kFactorStep) at which it does, but never above kMaxFactor: needs
// that no window on a screen could meet (a style that answers Qt's largest widget size) get the
// largest window instead of none. Answers in a few dozen steps whatever the needs.
inline constexpr double kFactorStep = 1.0 / 256;
inline constexpr double kMaxFactor = 4;
double LayoutFactor(const LayoutNeeds& needs);

// The pixel height that a font of the system's metrics, `height` pixels high on a screen of `dpi`,
// has at kDesignDpi (LOGFONT heights: negative for the character height, as the system gives them).
// The system derives such heights from a whole point size, -MulDiv(points, dpi, 72); when one gives
// `height` at `dpi` the answer is that size's exact height at kDesignDpi, otherwise `height` scaled
// back with MulDiv's rounding. Unchanged at or below kDesignDpi.
int DesignDpiFontHeight(int height, int dpi);

}  // namespace ui
