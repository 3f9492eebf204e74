// kLayout's rows by name, so that the layout's cases read as the design does, and the frame of the
// Windows design that the table's places were chosen for.
#pragma once

#include <cstddef>

#include "ui/layout.h"

namespace layout_rows {

inline constexpr std::size_t kGroupBox1 = 0, kCheckBox1 = 1, kCheckBox2 = 2, kCheckBox3 = 3, kCheckBox6 = 4,
                             kComboBox1 = 5, kComboBox2 = 6, kComboBox3 = 7, kGroupBox2 = 8, kCheckBox4 = 9,
                             kCheckBox5 = 10, kButton1 = 11;

// The Windows design's own frame: what the table's places were chosen for.
inline ui::LayoutNeeds WindowsFrames() {
  ui::LayoutNeeds needs;
  needs.frame[kGroupBox1] = {2, 18, 2, 2};
  needs.frame[kGroupBox2] = {2, 18, 2, 2};
  return needs;
}

}  // namespace layout_rows
