#include "ui/qt/interaction.h"

#include <QMessageBox>

namespace ui {

void AwaitAnswer(QMessageBox& box) { box.exec(); }

// The user needs no prompting.
void WindowShown(QWidget&) {}

}  // namespace ui
