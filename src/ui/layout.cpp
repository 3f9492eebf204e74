#include "ui/layout.h"

namespace ui {

// The table's invariants, checked where the table is compiled.
static_assert(kLayout[0].name == "GroupBox1" && kLayout[8].name == "GroupBox2");
static_assert(TooltipVisibleMs("Don't show this window") == 2500 + 200 * 22);

}  // namespace ui
