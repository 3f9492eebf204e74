#include "ui/qt/launcher_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <climits>
#include <memory>
#include <utility>

#include "launch/product.h"
#include "launch/settings.h"
#include "ui/qt/accessibility.h"
#include "ui/qt/control_needs.h"
#include "ui/qt/qt_support.h"
#include "ui/texts.h"

namespace ui {
namespace {

// A widget owned by its Qt parent, which deletes it with itself.
template <class Widget, class... Args>
Widget* MakeChild(QWidget* parent, Args&&... args) {
  auto child = std::make_unique<Widget>(std::forward<Args>(args)..., parent);
  return child.release();
}

// The Launch button. Enter on the focused button presses it, as Space does; the button is neither
// default nor auto-default, so Enter elsewhere in the window does not.
class LaunchButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }
};

// Shows `text` in `list`'s field. An entry that matches exactly becomes the selected one, as picking
// it would; any other text is shown as it is.
void ShowText(QComboBox& list, const QString& text) {
  const int index = list.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index >= 0) list.setCurrentIndex(index);
  list.setEditText(text);
}

}  // namespace

LauncherWindow::LauncherWindow(WindowEvents& events, Language language)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      events_(events),
      language_(language) {
  setObjectName(ToQString(kWindowClass).mid(1));  // "VornaForm", the window's designer name
  setWindowTitle(ToQString(launch::kWindowTitle));

  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    const ControlLayout& c = kLayout[i];
    const QString caption = ToQString(Translate(language_, CaptionText(c)));
    const std::string_view hint = Translate(language_, HintText(c));
    QWidget* parent = c.parent >= 0 ? controls_[static_cast<std::size_t>(c.parent)] : this;
    QWidget* control = nullptr;
    switch (c.kind) {
      case ControlKind::GroupBox: {
        auto* box = MakeChild<QGroupBox>(parent, caption);
        box->setFocusPolicy(Qt::NoFocus);
        control = box;
        break;
      }
      case ControlKind::CheckBox: {
        auto* box = MakeChild<QCheckBox>(parent, caption);
        box->setTristate(false);
        box->setFocusPolicy(Qt::StrongFocus);
        box->setChecked(launch::DesignedFlag(*c.setting));
        control = box;
        break;
      }
      case ControlKind::ComboBox: {
        auto* list = MakeChild<QComboBox>(parent);
        // Editable through a text field of its own: setEditable(true) would also build the
        // drop-down's view up front (as the style asks for a non-editable list), which the first
        // frame does not need; Qt builds it when the list is first opened.
        auto* field = MakeChild<QLineEdit>(list);
        field->setPalette(list->palette());
        list->setLineEdit(field);
        list->setCompleter(nullptr);
        list->setInsertPolicy(QComboBox::NoInsert);
        list->setMaxVisibleItems(kListVisibleEntries);
        list->lineEdit()->setMaxLength(INT_MAX);
        list->setFocusPolicy(Qt::StrongFocus);
        const launch::SettingInfo& info = launch::Info(*c.setting);
        for (std::string_view choice : info.choices) list->addItem(ToQString(choice));
        // A screen reader names the list by its setting, as the settings file does.
        NameList(*list, ToQString(info.key), ToQString(hint));
        ShowText(*list, ToQString(info.default_value));
        control = list;
        break;
      }
      case ControlKind::Button: {
        auto* button = MakeChild<LaunchButton>(parent, caption);
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(button, &QPushButton::clicked, this,
                         [this] { Guarded([this] { events_.LaunchClicked(); }); });
        control = button;
        break;
      }
    }
    control->setObjectName(ToQString(c.name));
    if (!hint.empty()) {
      control->setToolTip(ToQString(hint));
      control->setToolTipDuration(TooltipVisibleMs(hint));
      control->setAccessibleDescription(ToQString(hint));
    }
    controls_[i] = control;
  }

  // The table's order is the tab order; the group boxes take no focus.
  QWidget* previous = nullptr;
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    if (kLayout[i].kind == ControlKind::GroupBox) continue;
    if (previous) QWidget::setTabOrder(previous, controls_[i]);
    previous = controls_[i];
  }

  ApplyLayout();
  laid_out_ = true;
}

bool LauncherWindow::event(QEvent* event) {
  bool handled = false;
  Guarded([&] {
    handled = QWidget::event(event);
    switch (event->type()) {
      case QEvent::FontChange:
      case QEvent::ApplicationFontChange:
      case QEvent::StyleChange:
        LayOutAgainLater();
        break;
      default:
        break;
    }
  });
  return handled;
}

void LauncherWindow::LayOutAgainLater() {
  if (!laid_out_ || layout_pending_) return;
  layout_pending_ = true;
  QTimer::singleShot(0, this, [this] {
    Guarded([this] {
      layout_pending_ = false;
      ApplyLayout();
    });
  });
}

void LauncherWindow::SetCaptions(Language language) {
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    const QString caption = ToQString(Translate(language, CaptionText(kLayout[i])));
    switch (kLayout[i].kind) {
      case ControlKind::GroupBox:
        static_cast<QGroupBox*>(controls_[i])->setTitle(caption);
        break;
      case ControlKind::CheckBox:
      case ControlKind::Button:
        static_cast<QAbstractButton*>(controls_[i])->setText(caption);
        break;
      case ControlKind::ComboBox:
        break;
    }
  }
}

void LauncherWindow::ApplyLayout() {
  // The controls as the style will draw them, with the fonts the desktop gives them.
  ensurePolished();
  const LayoutNeeds shown = MeasureNeeds();
  LayoutNeeds design = shown;
  if (language_ != Language::English) {
    // The design's own captions are what the factor is chosen for.
    SetCaptions(Language::English);
    design = MeasureNeeds();
    SetCaptions(language_);
  }
  const double factor = LayoutFactor(design, shown);
  const std::array<Rect, kLayout.size()> places = FittedPlaces(shown, factor);

  const Rect client = Scaled({0, 0, kClientWidth, kClientHeight}, factor);
  setFixedSize(client.width, client.height);
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    const Rect& place = places[i];
    QPoint origin;
    if (kLayout[i].parent >= 0) {
      // Setting controls are placed within the content area the style gives their group box.
      const Margins& frame = shown.frame[static_cast<std::size_t>(kLayout[i].parent)];
      origin = QPoint(frame.left, frame.top);
    }
    controls_[i]->setGeometry(origin.x() + place.left, origin.y() + place.top, place.width, place.height);
  }
}

LayoutNeeds LauncherWindow::MeasureNeeds() {
  LayoutNeeds needs;
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    QWidget* control = controls_[i];
    switch (kLayout[i].kind) {
      case ControlKind::GroupBox: {
        const QMargins frame = control->contentsMargins();
        needs.frame[i] = {frame.left(), frame.top(), frame.right(), frame.bottom()};
        const QSize caption = control->minimumSizeHint();
        needs.least[i] = {caption.width(), caption.height()};
        break;
      }
      case ControlKind::CheckBox: {
        const QSize hint = control->sizeHint();
        needs.least[i] = {hint.width(), hint.height()};
        break;
      }
      case ControlKind::ComboBox:
        needs.least[i] = ListNeed(*static_cast<QComboBox*>(control), kLayout[i]);
        break;
      case ControlKind::Button:
        needs.least[i] = ButtonNeed(*static_cast<QPushButton*>(control));
        break;
    }
  }
  return needs;
}

void LauncherWindow::SetText(launch::Setting setting, const std::string& text) {
  ShowText(*ComboBox(setting), QString::fromStdString(text));
}

void LauncherWindow::SetLaunchEnabled(bool enabled) { controls_[kLaunchButton]->setEnabled(enabled); }

void LauncherWindow::Place() {
  winId();  // the native window, so that the platform can tell its frame
  const QMargins frame = windowHandle()->frameMargins();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen->geometry();
  const Point place = CentredPlace(area.width(), area.height(), width() + frame.left() + frame.right(),
                                   height() + frame.top() + frame.bottom());
  move(area.x() + place.x, area.y() + place.y);  // a top-level window's position is its frame's
  placed_frame_ = frame;
}

void LauncherWindow::closeEvent(QCloseEvent* event) {
  // The frame decides whether the program ends; the window itself never closes on its own.
  event->ignore();
  Guarded([this] { events_.CloseRequested(); });
}

void LauncherWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (frame_settled_ || !placed_frame_ || !isVisible()) return;
  Guarded([this] {
    const QMargins frame = windowHandle()->frameMargins();
    if (frame == *placed_frame_) return;
    frame_settled_ = true;
    Place();
  });
}

}  // namespace ui
