// The scaling of the designed layout: the rounded geometry and the one factor chosen from what a
// toolkit measured.
#include "ui/layout.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using ui::LayoutNeeds;
using ui::Margins;
using ui::Rect;
using ui::Size;

// kLayout's rows by name, so that the cases below read as the design does.
constexpr std::size_t kGroupBox1 = 0, kCheckBox1 = 1, kComboBox1 = 5, kComboBox2 = 6, kComboBox3 = 7,
                      kGroupBox2 = 8, kButton1 = 11;

// The Windows design's own frame: what the table's places were chosen for.
LayoutNeeds WindowsFrames() {
  LayoutNeeds needs;
  needs.frame[kGroupBox1] = {2, 18, 2, 2};
  needs.frame[kGroupBox2] = {2, 18, 2, 2};
  return needs;
}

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

}  // namespace
