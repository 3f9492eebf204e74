// The one layout factor of the Qt window, chosen from what the style measured: for the design as it
// is, for a desktop font that needs a larger window, and for needs that no screen could meet (a
// style answering Qt's largest widget size), which get the largest factor.
#include <benchmark/benchmark.h>

#include <climits>

#include "ui/layout.h"

namespace {

ui::LayoutNeeds WindowsDesign() {
  ui::LayoutNeeds needs;
  for (std::size_t i = 0; i < ui::kLayout.size(); ++i)
    needs.least[i] = {ui::kLayout[i].width, ui::kLayout[i].height};
  needs.frame[0] = needs.frame[8] = {2, 18, 2, 2};
  return needs;
}

void Factor(benchmark::State& state, ui::LayoutNeeds needs) {
  for (auto _ : state) benchmark::DoNotOptimize(ui::LayoutFactor(needs));
}

ui::LayoutNeeds LargerFont() {
  ui::LayoutNeeds needs = WindowsDesign();
  needs.least[3] = {130, 28};  // "Post Process" at a 14 pt font
  needs.frame[0] = {2, 30, 2, 2};
  return needs;
}

ui::LayoutNeeds BeyondAnyScreen() {
  ui::LayoutNeeds needs = WindowsDesign();
  needs.least[1] = {(1 << 24) - 1, INT_MAX};
  return needs;
}

BENCHMARK_CAPTURE(Factor, design, WindowsDesign());
BENCHMARK_CAPTURE(Factor, larger_font, LargerFont());
BENCHMARK_CAPTURE(Factor, beyond_any_screen, BeyondAnyScreen());

}  // namespace
