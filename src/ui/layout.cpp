#include "ui/layout.h"

#include <cmath>

namespace ui {
namespace {

int ScaledEdge(int edge, double factor) { return static_cast<int>(std::lround(edge * factor)); }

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

}  // namespace

// The table's invariants, checked where the table is compiled.
static_assert(kLayout[0].name == "GroupBox1" && kLayout[8].name == "GroupBox2");
static_assert(TooltipVisibleMs("Don't show this window") == 2500 + 200 * 22);
static_assert(EverySettingControlHasRoomInItsGroup());

Rect Scaled(const Rect& designed, double factor) {
  const int left = ScaledEdge(designed.left, factor);
  const int top = ScaledEdge(designed.top, factor);
  return {left, top, ScaledEdge(designed.left + designed.width, factor) - left,
          ScaledEdge(designed.top + designed.height, factor) - top};
}

bool LayoutFits(const LayoutNeeds& needs, double factor) {
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    const Rect place = Scaled(Designed(i), factor);
    if (place.width < needs.least[i].width || place.height < needs.least[i].height) return false;
    if (kLayout[i].parent < 0) continue;
    const std::size_t group = static_cast<std::size_t>(kLayout[i].parent);
    const Rect box = Scaled(Designed(group), factor);
    const Margins& frame = needs.frame[group];
    if (frame.left + place.left + place.width > box.width - frame.right) return false;
    if (frame.top + place.top + place.height > box.height - frame.bottom) return false;
  }
  return true;
}

double LayoutFactor(const LayoutNeeds& needs) {
  // Ends: every need is finite and every control has room in its group (above), so a large enough
  // factor meets them all.
  for (int step = 0;; ++step) {
    const double factor = 1 + step * kFactorStep;
    if (LayoutFits(needs, factor)) return factor;
  }
}

}  // namespace ui
