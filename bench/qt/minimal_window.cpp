// The peer of the launcher's window in tools/bench: the least a Qt program does to show a window of
// the launcher's client size (a widget of that fixed size, shown, and the event loop).
#include <QApplication>
#include <QWidget>

#include "ui/layout.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle("Vorna Launcher");
  window.setFixedSize(ui::kClientWidth, ui::kClientHeight);
  window.show();
  return application.exec();
}
