// What the window's controls need, measured from the style and the fonts the desktop gives them:
// the window's layout factor is chosen from these.
#pragma once

#include "ui/layout.h"

class QComboBox;
class QPushButton;

namespace ui {

// What a list needs to show its widest entry whole in its text field, and the height its style
// asks for, for the list at its designed size `designed`.
Size ListNeed(const QComboBox& list, const ControlLayout& designed);

// What the button needs to show its caption whole.
Size ButtonNeed(const QPushButton& button);

}  // namespace ui
