// The scaling of the designed layout: the rounded geometry and the one factor chosen from what a
// toolkit measured.
#include "ui/layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "ui/layout_rows.h"

namespace {

using ui::LayoutNeeds;
using ui::Margins;
using ui::Rect;
using ui::Size;

using namespace layout_rows;

TEST(ScaledTest, EdgesAreScaledAndRounded) {
  struct Case {
    Rect designed;
    double factor;
    Rect expected;
  };
  const Case cases[] = {
      {{16, 4, 77, 19}, 1, {16, 4, 77, 19}},
      {{16, 4, 77, 19}, 2, {32, 8, 154, 38}},
      // 24, 6 to 139.5 and 34.5: the size follows the rounded far edges, not the rounded size (115.5).
      {{16, 4, 77, 19}, 1.5, {24, 6, 116, 29}},
      {{0, 0, 313, 212}, 1.25, {0, 0, 391, 265}},
      {{10, 0, 10, 10}, 1.3, {13, 0, 13, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    EXPECT_EQ(ui::Scaled(c.designed, c.factor), c.expected);
  }
  // Controls that touch in the design still touch: the first one's far edge is the second's near one.
  for (double factor : {1.1, 1.3, 1.7, 2.35}) {
    const Rect first = ui::Scaled({0, 0, 10, 10}, factor);
    const Rect second = ui::Scaled({10, 0, 10, 10}, factor);
    EXPECT_EQ(first.left + first.width, second.left) << factor;
  }
}

TEST(LayoutFactorTest, TheLeastFactorThatMeetsEveryNeed) {
  struct Case {
    const char* what;
    std::function<void(LayoutNeeds&)> change;
    double expected;
  };
  const Case cases[] = {
      {"nothing asked", [](LayoutNeeds&) {}, 1},
      {"every control its designed size",
       [](LayoutNeeds& n) {
         for (std::size_t i = 0; i < ui::kLayout.size(); ++i)
           n.least[i] = {ui::kLayout[i].width, ui::kLayout[i].height};
       },
       1},
      {"needs below the design: never below 1",
       [](LayoutNeeds& n) {
         n.least[kCheckBox1] = {40, 12};
       },
       1},
      // 77 wide in the design: 95 / 77 is 1.234, the next step that gives 95 whole pixels.
      {"a caption 18 px wider than designed",
       [](LayoutNeeds& n) {
         n.least[kCheckBox1] = {95, 19};
       },
       1 + 60.0 / 256},
      {"the button's height",
       [](LayoutNeeds& n) {
         n.least[kButton1] = {0, 90};
       },
       1 + 126.0 / 256},
      {"the list field's height",
       [](LayoutNeeds& n) {
         for (std::size_t list : {kComboBox1, kComboBox2, kComboBox3}) n.least[list] = {0, 30};
       },
       1 + 72.0 / 256},
      // The row of check boxes of "Other settings" ends 29 px below its content area's top, in a
      // box 66 high: 40 + 2 px of frame need 42 / 37 of the design.
      {"a tall caption of a group box",
       [](LayoutNeeds& n) {
         n.frame[kGroupBox2] = {2, 40, 2, 2};
       },
       1 + 29.0 / 256},
      // The lists end 22 px from the box's right edge.
      {"a wide frame",
       [](LayoutNeeds& n) {
         n.frame[kGroupBox1] = {20, 18, 20, 2};
       },
       1 + 197.0 / 256},
      {"several needs: the largest governs",
       [](LayoutNeeds& n) {
         n.least[kCheckBox1] = {95, 19};
         n.least[kButton1] = {0, 90};
         n.least[kComboBox1] = {0, 30};
       },
       1 + 126.0 / 256},
      // The button is 76 wide, 304 at the largest factor: 303 are met a few steps below it.
      {"a need met just below the largest factor",
       [](LayoutNeeds& n) {
         n.least[kButton1] = {303, 0};
       },
       1 + 764.0 / 256},
      {"needs below every designed size, negative ones too",
       [](LayoutNeeds& n) {
         for (std::size_t i = 0; i < ui::kLayout.size(); ++i) n.least[i] = {INT_MIN, -1};
         n.frame[kGroupBox1] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LayoutNeeds needs = WindowsFrames();
    c.change(needs);
    const double factor = ui::LayoutFactor(needs);
    EXPECT_DOUBLE_EQ(factor, c.expected);
    EXPECT_TRUE(ui::LayoutFits(needs, factor));
    if (factor > 1) {
      EXPECT_FALSE(ui::LayoutFits(needs, factor - ui::kFactorStep));
    }
  }
}

// Needs that no window on a screen could meet get the largest factor, at once: the search is bounded
// whatever the numbers (one such need once kept the step-by-step search going for half a minute,
// and near INT_MAX its step count wrapped).
TEST(LayoutFactorTest, NeedsBeyondAnyScreenGetTheLargestFactor) {
  constexpr int kQWidgetSizeMax = (1 << 24) - 1;
  const std::pair<const char*, std::function<void(LayoutNeeds&)>> cases[] = {
      {"a style that answers Qt's largest widget size",
       [](LayoutNeeds& n) {
         n.least[kCheckBox1] = {kQWidgetSizeMax, 19};
       }},
      {"the largest int as a height",
       [](LayoutNeeds& n) {
         n.least[kButton1] = {0, INT_MAX};
       }},
      {"the largest int as a list's width",
       [](LayoutNeeds& n) {
         n.least[kComboBox3] = {INT_MAX, INT_MAX};
       }},
      {"the largest int as every side of a frame",
       [](LayoutNeeds& n) {
         n.frame[kGroupBox2] = {INT_MAX, INT_MAX, INT_MAX, INT_MAX};
       }},
      {"a frame just too wide at the largest factor",
       // The lists end 22 designed pixels from the box's right edge: 88 at the largest factor.
       [](LayoutNeeds& n) {
         n.frame[kGroupBox1] = {45, 18, 44, 2};
       }},
      {"a button one pixel too wide at the largest factor",
       [](LayoutNeeds& n) {
         n.least[kButton1] = {305, 0};
       }},
  };
  for (const auto& [what, change] : cases) {
    SCOPED_TRACE(what);
    LayoutNeeds needs = WindowsFrames();
    change(needs);
    EXPECT_DOUBLE_EQ(ui::LayoutFactor(needs), ui::kMaxFactor);
    EXPECT_FALSE(ui::LayoutFits(needs, ui::kMaxFactor));
  }
}

TEST(LayoutFitsTest, ASettingControlMustLieInsideItsGroupsContentArea) {
  // The lists end at 267 in a box 289 wide: 22 px for the frame's two sides.
  LayoutNeeds needs = WindowsFrames();
  needs.frame[kGroupBox1] = {11, 18, 11, 2};
  EXPECT_TRUE(ui::LayoutFits(needs, 1));
  needs.frame[kGroupBox1] = {11, 18, 12, 2};
  EXPECT_FALSE(ui::LayoutFits(needs, 1));
  // The lowest controls end 92 px below the content area's top in a box 121 high.
  needs.frame[kGroupBox1] = {2, 27, 2, 2};
  EXPECT_TRUE(ui::LayoutFits(needs, 1));
  needs.frame[kGroupBox1] = {2, 27, 2, 3};
  EXPECT_FALSE(ui::LayoutFits(needs, 1));
}

// Heights of the system's fonts: -MulDiv(points, dpi, 72) on a screen of `dpi`.
TEST(DesignDpiFontHeightTest, IsTheHeightOfTheSamePointSizeAt96Dpi) {
  struct Case {
    int points;  // 0: a height that no whole point size gives at that DPI
    int dpi;
    int height;    // at that DPI
    int expected;  // at 96 DPI
  };
  const Case cases[] = {
      {9, 96, -12, -12},
      {9, 120, -15, -12},
      {9, 144, -18, -12},
      {9, 192, -24, -12},
      // 8 points do not divide evenly: scaling -13 back from 120 DPI gives -10, a pixel short.
      {8, 96, -11, -11},
      {8, 120, -13, -11},
      {8, 144, -16, -11},
      {8, 168, -19, -11},
      {8, 192, -21, -11},
      {10, 120, -17, -13},
      {10, 192, -27, -13},
      {11, 120, -18, -15},
      {12, 144, -24, -16},
      // Heights no whole point size gives there are scaled back, halves away from zero.
      {0, 120, -14, -11},
      {0, 144, -17, -11},
      {0, 120, 21, 17},
      {0, 192, -25, -13},
      // At 96 DPI and below the system's height is the design's.
      {8, 72, -8, -8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.points) + " pt at " + std::to_string(c.dpi) + " DPI");
    EXPECT_EQ(ui::DesignDpiFontHeight(c.height, c.dpi), c.expected);
  }
}

}  // namespace
