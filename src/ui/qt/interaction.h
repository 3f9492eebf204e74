// Where the answers to the module's modal boxes come from. The shipped module lets the user answer;
// a test build of the module links another implementation that answers from a script, so that a
// test can drive a real launcher process without a person or a window manager.
#pragma once

class QMessageBox;
class QWidget;

namespace ui {

// Runs `box` modally and returns once it is answered: box.clickedButton() is the answer (the
// escape button when the box was closed). Throws nothing of its own.
void AwaitAnswer(QMessageBox& box);

// Tells the input source that the launcher window `window` has just been made visible.
void WindowShown(QWidget& window);

}  // namespace ui
