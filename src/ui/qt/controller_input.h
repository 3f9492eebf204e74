// The game controller in the Qt window module: one object owns the timer, the reader's thread and
// the turning of readings into keys (controller.h). Readings are taken off the window's thread and
// handed to it; the window never waits for a controller.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "ui/controller.h"
#include "ui/qt/controller_thread.h"

class QComboBox;
class QWidget;

namespace ui {

class ControllerInput final : public QObject {
 public:
  // Reads `source` for `window` and the launcher's boxes; `launch` does what a click on Launch does.
  ControllerInput(QWidget& window, std::function<void()> launch, std::unique_ptr<ControllerSource> source);
  ~ControllerInput() override;

  // From now on the controller is read while the window, its drop-down or one of the launcher's
  // boxes is the active window (looked at every poll interval); nothing is read before (an
  // Autostart run that finds its game never loads a controller library).
  void Start();

 private:
  ControllerWindowState State(QComboBox** open_list) const;
  void Poll();
  void Take(const std::optional<ControllerReading>& reading, ControllerClock taken_at);
  // A key as the keyboard's would be given: to the box that is shown, the open drop-down's
  // entries or the control that has the focus.
  void DeliverKey(WindowKey key);

  QWidget& window_;
  std::function<void()> launch_;
  QTimer timer_;
  ControllerKeys keys_;
  bool reading_ = false;     // readings were asked for at the last poll
  ControllerThread reader_;  // last: it hands nothing over once it is gone
};

// The source a new window reads: SDL's, unless a test set another maker.
std::unique_ptr<ControllerSource> MakeControllerSource();
void SetControllerSourceMaker(std::function<std::unique_ptr<ControllerSource>()> maker);

}  // namespace ui
