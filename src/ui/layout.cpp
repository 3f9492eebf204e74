#include "ui/layout.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace ui {
namespace {

// Rounded to the nearest pixel, halves up; the design's edges are never negative.
int ScaledEdge(int edge, double factor) { return static_cast<int>(edge * factor + 0.5); }

// Every setting control keeps a margin of its group box on the right and below, which the box's
// frame can grow into: without it no factor would keep the control inside the content area.
constexpr bool EverySettingControlHasRoomInItsGroup() {
  for (const ControlLayout& c : kLayout) {
    if (c.parent < 0) continue;
    const ControlLayout& group = kLayout[static_cast<std::size_t>(c.parent)];
    if (c.left + c.width >= group.width || c.top + c.height >= group.height) return false;
  }
  return true;
}

constexpr bool EveryControlHasASize() {
  for (const ControlLayout& c : kLayout)
    if (c.width <= 0 || c.height <= 0) return false;
  return true;
}

constexpr bool EverySettingHasItsControl() {
  for (const launch::SettingInfo& info : launch::kSettings)
    if (ControlIndex(info.setting) == kLayout.size() ||
        kLayout[ControlIndex(info.setting)].name != info.control)
      return false;
  return true;
}

// The least factor at which `designed` pixels, scaled as Scaled scales an extent, can give `need`:
// rounding both ends of an extent gives or takes at most `slack` pixels (1 for a control's own
// extent), so no smaller factor meets the need.
double LeastFactorFor(double need, int designed, double slack) { return (need - slack) / designed; }

// MulDiv as Windows computes it: the product over the divisor, halves rounded away from zero (held
// within int). In double: the quotients of small whole numbers are exact where they matter, at the
// halves.
int RoundedMulDiv(int value, int numerator, int denominator) {
  const double quotient = static_cast<double>(value) * numerator / denominator;
  const double rounded = quotient < 0 ? quotient - 0.5 : quotient + 0.5;
  return static_cast<int>(std::clamp<double>(rounded, INT_MIN, INT_MAX));
}

}  // namespace

// The table's invariants, checked where the table is compiled.
static_assert(kLayout[0].name == "GroupBox1" && kLayout[8].name == "GroupBox2");
static_assert(kLayout[kLaunchButton].name == "Button1");
static_assert(TooltipVisibleMs("Don't show this window") == 2500 + 200 * 22);
static_assert(EverySettingControlHasRoomInItsGroup());
static_assert(EveryControlHasASize());
static_assert(EverySettingHasItsControl());

Rect Scaled(const Rect& designed, double factor) {
  const int left = ScaledEdge(designed.left, factor);
  const int top = ScaledEdge(designed.top, factor);
  return {left, top, ScaledEdge(designed.left + designed.width, factor) - left,
          ScaledEdge(designed.top + designed.height, factor) - top};
}

namespace {

// Whether every control at `places` (placed at `factor`) meets `needs`, as LayoutFits says.
bool PlacesFit(const LayoutNeeds& needs, double factor, const std::array<Rect, kLayout.size()>& places) {
  // In 64 bits: a style may answer needs near INT_MAX, and their sums must not wrap.
  using Wide = std::int64_t;
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    const Rect& place = places[i];
    if (place.width < needs.least[i].width || place.height < needs.least[i].height) return false;
    if (kLayout[i].parent < 0) continue;
    const std::size_t group = static_cast<std::size_t>(kLayout[i].parent);
    const Rect box = Scaled(Designed(group), factor);
    const Margins& frame = needs.frame[group];
    if (Wide{frame.left} + place.left + place.width > Wide{box.width} - frame.right) return false;
    if (Wide{frame.top} + place.top + place.height > Wide{box.height} - frame.bottom) return false;
  }
  return true;
}

std::array<Rect, kLayout.size()> ScaledPlaces(double factor) {
  std::array<Rect, kLayout.size()> places;
  for (std::size_t i = 0; i < kLayout.size(); ++i) places[i] = Scaled(Designed(i), factor);
  return places;
}

}  // namespace

bool LayoutFits(const LayoutNeeds& needs, double factor) {
  return PlacesFit(needs, factor, ScaledPlaces(factor));
}

std::array<Rect, kLayout.size()> FittedPlaces(const LayoutNeeds& shown, double factor) {
  std::array<Rect, kLayout.size()> places = ScaledPlaces(factor);
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    Rect& place = places[i];
    const int need = shown.least[i].width;
    if (need <= place.width || kLayout[i].parent < 0) continue;
    const std::size_t group = static_cast<std::size_t>(kLayout[i].parent);
    const Margins& frame = shown.frame[group];
    const int content_right = places[group].width - frame.left - frame.right;
    const int room_right = std::min(ScaledEdge(RoomRight(i), factor), content_right);
    place.width = std::max(place.width, std::min(need, room_right - place.left));
  }
  return places;
}

double LayoutFactor(const LayoutNeeds& design, const LayoutNeeds& shown) {
  const double least = LayoutFactor(design);
  for (int step = 0;; ++step) {
    const double factor = least + step * kFactorStep;
    if (factor >= kMaxFactor) return kMaxFactor;
    if (PlacesFit(shown, factor, FittedPlaces(shown, factor))) return factor;
  }
}

double LayoutFactor(const LayoutNeeds& needs) {
  // The search starts at the least factor that the needs imply, one need at a time: the answer
  // lies at most the rounding of a few pixels above it, a few dozen steps.
  double least = 1;
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    const ControlLayout& c = kLayout[i];
    least = std::max({least, LeastFactorFor(needs.least[i].width, c.width, 1),
                      LeastFactorFor(needs.least[i].height, c.height, 1)});
    if (c.parent < 0) continue;
    // The box's extent (rounded at both ends) less the control's far edge (rounded at one) leaves
    // the room for the frame on both sides.
    const ControlLayout& group = kLayout[static_cast<std::size_t>(c.parent)];
    const Margins& frame = needs.frame[static_cast<std::size_t>(c.parent)];
    least = std::max(
        {least,
         LeastFactorFor(static_cast<double>(frame.left) + frame.right, group.width - c.left - c.width, 1.5),
         LeastFactorFor(static_cast<double>(frame.top) + frame.bottom, group.height - c.top - c.height,
                        1.5)});
  }
  if (least >= kMaxFactor) return kMaxFactor;
  for (int step = static_cast<int>((least - 1) / kFactorStep);; ++step) {
    const double factor = 1 + step * kFactorStep;
    if (factor >= kMaxFactor) return kMaxFactor;
    if (LayoutFits(needs, factor)) return factor;
  }
}

int DesignDpiFontHeight(int height, int dpi) {
  if (dpi <= kDesignDpi) return height;
  constexpr int kPointsPerInch = 72;
  // Above 72 DPI each whole point size has a height of its own, so the nearest one is the only one
  // that can give `height`.
  const int points = RoundedMulDiv(height, kPointsPerInch, dpi);
  if (RoundedMulDiv(points, dpi, kPointsPerInch) == height)
    return RoundedMulDiv(points, kDesignDpi, kPointsPerInch);
  return RoundedMulDiv(height, kDesignDpi, dpi);
}

}  // namespace ui
