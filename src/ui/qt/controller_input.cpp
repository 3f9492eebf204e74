#include "ui/qt/controller_input.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

#include "ui/qt/qt_support.h"
#include "ui/qt/sdl_controller.h"

namespace ui {
namespace {

std::function<std::unique_ptr<ControllerSource>()>& SourceMaker() {
  static std::function<std::unique_ptr<ControllerSource>()> maker;
  return maker;
}

// The Qt key of a window key, with its modifiers (Qt makes Backtab of Shift+Tab).
std::pair<Qt::Key, Qt::KeyboardModifiers> QtKey(WindowKey key) {
  switch (key) {
    case WindowKey::Tab:
      return {Qt::Key_Tab, Qt::NoModifier};
    case WindowKey::ShiftTab:
      return {Qt::Key_Backtab, Qt::ShiftModifier};
    case WindowKey::Space:
      return {Qt::Key_Space, Qt::NoModifier};
    case WindowKey::F4:
      return {Qt::Key_F4, Qt::NoModifier};
    case WindowKey::Up:
      return {Qt::Key_Up, Qt::NoModifier};
    case WindowKey::Down:
      return {Qt::Key_Down, Qt::NoModifier};
    case WindowKey::Enter:
    case WindowKey::BoxEnter:
      return {Qt::Key_Return, Qt::NoModifier};
    case WindowKey::Escape:
    case WindowKey::BoxEscape:
      return {Qt::Key_Escape, Qt::NoModifier};
    case WindowKey::Launch:
      break;
  }
  return {Qt::Key_unknown, Qt::NoModifier};
}

}  // namespace

std::unique_ptr<ControllerSource> MakeControllerSource() {
  if (SourceMaker()) return SourceMaker()();
  return std::make_unique<SdlController>();
}

void SetControllerSourceMaker(std::function<std::unique_ptr<ControllerSource>()> maker) {
  SourceMaker() = std::move(maker);
}

ControllerInput::ControllerInput(QWidget& window, std::function<void()> launch,
                                 std::unique_ptr<ControllerSource> source)
    : window_(window),
      launch_(std::move(launch)),
      reader_(std::move(source),
              [this](const std::optional<ControllerReading>& reading, ControllerClock taken_at) {
                // On the reader's thread: the reading is queued for the window's; Qt drops it if this
                // object is gone by then.
                QMetaObject::invokeMethod(
                    this, [this, reading, taken_at] { Guarded([&] { Take(reading, taken_at); }); },
                    Qt::QueuedConnection);
              }) {
  timer_.setInterval(static_cast<int>(kControllerPollInterval.count()));
  QObject::connect(&timer_, &QTimer::timeout, this, [this] { Guarded([this] { Poll(); }); });
}

ControllerInput::~ControllerInput() = default;

void ControllerInput::Start() {
  if (!timer_.isActive()) timer_.start();
}

ControllerWindowState ControllerInput::State(QComboBox** open_list) const {
  ControllerWindowState state;
  // The window, its drop-down (a popup of its own) or a box of the launcher's: every top-level
  // window of this program is one of them.
  state.active = QApplication::activeWindow() != nullptr || QApplication::activePopupWidget() != nullptr;
  state.box_shown = QApplication::activeModalWidget() != nullptr || !window_.isEnabled();
  QWidget* popup = QApplication::activePopupWidget();
  QWidget* focus = QApplication::focusWidget();
  for (QComboBox* list : window_.findChildren<QComboBox*>()) {
    // The drop-down is a popup window of the list's own (asking for it would make it).
    if (popup && popup->parentWidget() == list) {
      state.focus_on_list = state.list_open = true;
      if (open_list) *open_list = list;
    } else if (focus && (focus == list || list->isAncestorOf(focus))) {
      state.focus_on_list = true;
    }
  }
  return state;
}

void ControllerInput::Poll() {
  const bool active = State(nullptr).active;
  if (active == reading_) return;
  reading_ = active;
  if (!active) keys_.StartAfresh();
  reader_.Want(active);
}

void ControllerInput::Take(const std::optional<ControllerReading>& reading, ControllerClock taken_at) {
  // Readings queued while the window's thread was busy arrive late, and so count for nothing.
  keys_.Deliver(
      reading, taken_at, ControllerNow(), [this] { return State(nullptr); },
      [this](WindowKey key) { DeliverKey(key); }, launch_);
}

void ControllerInput::DeliverKey(WindowKey key) {
  const auto [qt_key, modifiers] = QtKey(key);
  const bool to_box = key == WindowKey::BoxEnter || key == WindowKey::BoxEscape;
  // Press and release each to where the keyboard's would go at that moment.
  for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QWidget* target = nullptr;
    if (to_box) {
      QWidget* box = QApplication::activeModalWidget();
      if (!box) return;
      QWidget* focus = QApplication::focusWidget();
      target = focus && box->isAncestorOf(focus) ? focus : box;
    } else {
      QComboBox* open_list = nullptr;
      State(&open_list);
      target = open_list ? open_list->view() : QApplication::focusWidget();
      if (!target || (target->window() != &window_ && !open_list)) return;
    }
    const QString text = qt_key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    QKeyEvent event(type, qt_key, modifiers, text);
    QCoreApplication::sendEvent(target, &event);
  }
}

}  // namespace ui
