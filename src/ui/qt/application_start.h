// Starting Qt with the desktop's fonts read beside it.
#pragma once

#include <QApplication>
#include <memory>

namespace ui {

// Makes the QApplication (which keeps references to `argc` and `argv` for its lifetime). Reading
// the desktop's font configuration is the largest single step before the window can be measured; it
// runs on a thread of its own beside the rest of Qt's start. That thread starts only once Qt's
// platform plugin is made: the plugin may take the desktop's startup token out of the environment
// as it reads it (Qt's X plugin does so with DESKTOP_STARTUP_ID, and hands it on when the window
// shows), and the C library does not allow changing the environment while another thread reads
// it, as fontconfig does. The thread has ended when this returns.
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv);

}  // namespace ui
