// A translated caption wider than its designed control: the control grows into the free room to its
// right within its group, never over a neighbour, and the design's scale stays the English one.
#include <gtest/gtest.h>

#include "ui/layout.h"
#include "ui/layout_rows.h"

namespace {

using ui::LayoutNeeds;
using ui::Rect;

using namespace layout_rows;

TEST(RoomRightTest, UpToTheNextControlOnTheSameRowsOrTheGroupsEdge) {
  // The four boxes of the first group stop short of the lists; "Dev mode" short of "Autostart",
  // which goes to the second group's client edge (203 - 2 * 2).
  EXPECT_EQ(ui::RoomRight(kCheckBox1), 167 - ui::kControlGap);
  EXPECT_EQ(ui::RoomRight(kCheckBox2), 167 - ui::kControlGap);
  EXPECT_EQ(ui::RoomRight(kCheckBox3), 167 - ui::kControlGap);
  EXPECT_EQ(ui::RoomRight(kCheckBox6), 167 - ui::kControlGap);
  EXPECT_EQ(ui::RoomRight(kCheckBox4), 116 - ui::kControlGap);
  EXPECT_EQ(ui::RoomRight(kCheckBox5), 199);
  // The others keep their widths.
  for (std::size_t i : {kGroupBox1, kComboBox1, kGroupBox2, kButton1})
    EXPECT_EQ(ui::RoomRight(i), ui::kLayout[i].left + ui::kLayout[i].width) << ui::kLayout[i].name;
}

TEST(FittedWidthTest, TheDesignUnlessTheCaptionNeedsMoreThenAtMostItsRoom) {
  const struct Case {
    std::size_t control;
    int need, expected;
  } cases[] = {
      {kCheckBox1, 0, 77},    {kCheckBox1, 77, 77},  {kCheckBox1, 78, 78},   {kCheckBox1, 147, 147},
      {kCheckBox1, 148, 147}, {kCheckBox4, 100, 96}, {kCheckBox5, 80, 80},   {kCheckBox5, 500, 83},
      {kComboBox1, 150, 100}, {kButton1, 90, 76},    {kGroupBox2, 300, 203},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::FittedWidth(c.control, c.need), c.expected) << ui::kLayout[c.control].name << " " << c.need;
  // Grown as far as it may, no check box reaches its neighbour or leaves its group's client area.
  for (std::size_t i = 0; i < ui::kLayout.size(); ++i) {
    const ui::ControlLayout& c = ui::kLayout[i];
    if (c.parent < 0) continue;
    const int right = c.left + ui::FittedWidth(i, 10000);
    EXPECT_LE(right, ui::kLayout[static_cast<std::size_t>(c.parent)].width - 2 * ui::kGroupFrameSide)
        << c.name;
    for (const ui::ControlLayout& other : ui::kLayout) {
      const bool same_rows = other.top < c.top + c.height && c.top < other.top + other.height;
      if (&other != &c && other.parent == c.parent && same_rows && other.left >= c.left) {
        EXPECT_LE(right, other.left - ui::kControlGap) << c.name << " and " << other.name;
      }
    }
  }
}

TEST(FittedPlacesTest, GrowsOnlyWhatNeedsMoreAndStaysInTheContentArea) {
  LayoutNeeds shown = WindowsFrames();
  for (double factor : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(factor);
    // Texts that fit: the scaled design, control for control.
    const auto plain = ui::FittedPlaces(shown, factor);
    for (std::size_t i = 0; i < ui::kLayout.size(); ++i)
      EXPECT_EQ(plain[i], ui::Scaled(ui::Designed(i), factor));
  }
  shown.least[kCheckBox1] = {120, 19};
  shown.least[kCheckBox5] = {500, 19};
  const auto at1 = ui::FittedPlaces(shown, 1);
  EXPECT_EQ(at1[kCheckBox1], (Rect{16, 4, 120, 19}));
  EXPECT_EQ(at1[kCheckBox5], (Rect{116, 10, 83, 19}));
  EXPECT_EQ(at1[kCheckBox2], ui::Scaled(ui::Designed(kCheckBox2), 1));
  const auto at2 = ui::FittedPlaces(shown, 2);
  EXPECT_EQ(at2[kCheckBox1], (Rect{32, 8, 154, 38}));  // scaled 154 already holds 120
  EXPECT_EQ(at2[kCheckBox5], (Rect{232, 20, 398 - 232, 38}));
  // A style whose frame is wider than the design's keeps the control inside the box's content area.
  shown.frame[kGroupBox2] = {2, 18, 10, 2};
  EXPECT_EQ(ui::FittedPlaces(shown, 1)[kCheckBox5].width, 203 - 2 - 10 - 116);
  // ... and never narrower than its design.
  shown.frame[kGroupBox2] = {10, 20, 10, 5};
  EXPECT_EQ(ui::FittedPlaces(shown, 1)[kCheckBox5].width, 69);
}

TEST(LayoutFactorForTranslationsTest, TheEnglishFactorUnlessEvenTheRoomIsTooSmall) {
  LayoutNeeds design = WindowsFrames();
  for (std::size_t i = 0; i < ui::kLayout.size(); ++i)
    design.least[i] = {ui::kLayout[i].width - 10, ui::kLayout[i].height};
  // English: the shown texts are the design's, whatever they need.
  for (int wider : {0, 30}) {
    LayoutNeeds english = design;
    english.least[kCheckBox1].width += wider;
    EXPECT_EQ(ui::LayoutFactor(english, english), ui::LayoutFactor(english)) << wider;
  }
  LayoutNeeds shown = design;
  shown.least[kCheckBox1].width = 147;  // the whole room
  shown.least[kCheckBox4].width = 96;
  EXPECT_EQ(ui::LayoutFactor(design, shown), 1);
  // A larger English design (a larger font) keeps its own factor; the translation grows within it.
  LayoutNeeds larger = design;
  larger.least[kCheckBox3] = {129, 19};  // 1.5 × 86
  EXPECT_EQ(ui::LayoutFactor(larger, shown), ui::LayoutFactor(larger));
  EXPECT_GT(ui::LayoutFactor(larger), 1);
  // Wider than the room: the least factor whose room holds it.
  shown.least[kCheckBox1].width = 160;
  const double factor = ui::LayoutFactor(design, shown);
  EXPECT_GT(factor, 1);
  EXPECT_GE(ui::FittedPlaces(shown, factor)[kCheckBox1].width, 160);
  EXPECT_LT(ui::FittedPlaces(shown, factor - ui::kFactorStep)[kCheckBox1].width, 160);
}

}  // namespace

namespace {

TEST(TooltipVisibleMsTest, EachCharacterCountsOnceInAnyScript) {
  EXPECT_EQ(ui::TooltipVisibleMs("Launch"), 2500 + 200 * 6);
  EXPECT_EQ(ui::TooltipVisibleMs("起動"), 2500 + 200 * 2);               // 6 bytes of UTF-8
  EXPECT_EQ(ui::TooltipVisibleMs("Größe"), 2500 + 200 * 5);              // 7 bytes
  EXPECT_EQ(ui::TooltipVisibleMs("\xF0\x9F\x8E\xAE!"), 2500 + 200 * 2);  // a 4-byte character
}

}  // namespace
