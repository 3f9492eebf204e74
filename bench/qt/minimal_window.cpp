// The peer of the launcher's window in tools/bench: the least a Qt program does to show a window of
// the launcher's size (a widget of that fixed size, shown, and the event loop).
//
//   vorna_minimal_qt_window [WIDTH HEIGHT]   the size, in Qt's pixels; the designed client size by default
#include <QApplication>
#include <QWidget>
#include <cstdlib>

#include "launch/product.h"
#include "ui/layout.h"

int main(int argc, char** argv) {
  // The launcher's window follows the desktop's font, so its size is given by what tools/bench saw
  // the launcher map.
  const int width = argc > 2 ? std::atoi(argv[1]) : ui::kClientWidth;
  const int height = argc > 2 ? std::atoi(argv[2]) : ui::kClientHeight;
  int qt_argc = 1;
  QApplication application(qt_argc, argv);
  QWidget window;
  window.setWindowTitle(QString::fromUtf8(launch::kWindowTitle.data(), launch::kWindowTitle.size()));
  window.setFixedSize(width, height);
  window.show();
  return application.exec();
}
