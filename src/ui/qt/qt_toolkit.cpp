// The launcher window in Qt Widgets, built from kLayout, and the toolkit around it.
#include <fontconfig/fontconfig.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMoveEvent>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "launch/product.h"
#include "launch/settings.h"
#include "ui/controller.h"
#include "ui/layout.h"
#include "ui/qt/interaction.h"
#include "ui/qt/module.h"
#include "ui/qt/sdl_controller.h"
#include "ui/toolkit.h"
#include "ui/view.h"

namespace ui {
namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A widget owned by its Qt parent, which deletes it with itself.
template <class Widget, class... Args>
Widget* MakeChild(QWidget* parent, Args&&... args) {
  auto child = std::make_unique<Widget>(std::forward<Args>(args)..., parent);
  return child.release();
}

// The platform's look with the launcher's tooltip delay.
class LauncherStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return kTooltipInitialMs;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

// Runs a Qt slot or event handler. The frame's handlers report their own errors and throw nothing;
// anything that still arrives here would otherwise unwind through Qt, which cannot survive it, so
// the program ends the way the error report's Abort ends it: at once, with exit code 0.
template <class Handler>
void Guarded(Handler&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "launcher: %s\n", error.what());
    std::_Exit(0);
  } catch (...) {
    std::fprintf(stderr, "launcher: unknown error\n");
    std::_Exit(0);
  }
}

class LauncherWindow final : public QWidget, public View {
 public:
  explicit LauncherWindow(WindowEvents& events);

  bool Flag(launch::Setting setting) const override { return CheckBox(setting)->isChecked(); }
  void SetFlag(launch::Setting setting, bool checked) override { CheckBox(setting)->setChecked(checked); }
  std::string Text(launch::Setting setting) const override {
    return ComboBox(setting)->currentText().toStdString();
  }
  void SetText(launch::Setting setting, const std::string& text) override;
  bool Enabled() const override { return isEnabled(); }
  void SetEnabled(bool enabled) override { setEnabled(enabled); }
  void Close() override { events_.CloseRequested(); }

  // Centres the window, frame included, on the primary screen.
  void Place();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  QWidget* ControlOf(launch::Setting setting) const { return controls_[ControlIndex(setting)]; }
  QCheckBox* CheckBox(launch::Setting setting) const { return static_cast<QCheckBox*>(ControlOf(setting)); }
  QComboBox* ComboBox(launch::Setting setting) const { return static_cast<QComboBox*>(ControlOf(setting)); }
  // Measures what the controls need, chooses the factor and places the window's contents.
  void ApplyLayout();
  // A font or style that changes while the window lives (a desktop that applies a new font at once,
  // QApplication::setFont) would clip the captions again: the window is measured and laid out anew
  // once the change has reached every control.
  void LayOutAgainLater();
  // The controller, read on a timer while the window is active: its keys delivered as the
  // keyboard's would be, to the control that has the focus (or the open drop-down).
  void ReadController();
  ControllerWindowState ControllerState(QComboBox** open_list) const;
  void DeliverKey(WindowKey key);

  WindowEvents& events_;
  std::array<QWidget*, kLayout.size()> controls_{};
  // The frame the last placing assumed; an X11 window manager tells the real one only after the
  // window is mapped, and the window is placed once more when it does.
  std::optional<QMargins> placed_frame_;
  bool frame_settled_ = false;
  bool laid_out_ = false;
  bool layout_pending_ = false;
  QTimer controller_timer_;
  SdlController controller_;
  ControllerKeys controller_keys_;
};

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

// What a list needs to show its widest entry whole in its text field, and the height its style
// asks for. The field is the style's edit field of the list at its designed size; what lies around
// the field (frame, arrow) stays the same at any width.
Size ListNeed(const QComboBox& list, const ControlLayout& designed) {
  QStyleOptionComboBox option;
  option.initFrom(&list);
  option.editable = true;
  option.frame = list.hasFrame();
  option.rect = QRect(0, 0, designed.width, designed.height);
  const QRect field =
      list.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &list);
  const QLineEdit& edit = *list.lineEdit();
  const QFontMetrics metrics = edit.fontMetrics();
  int widest = 0;
  for (int i = 0; i < list.count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(list.itemText(i)));
  // QLineEdit keeps 2 pixels of its own on either side of the text and a column for the cursor, as
  // wide as the style draws it; it scrolls the text as soon as the text needs more.
  const QMargins text_margins = edit.textMargins();
  const int cursor = edit.style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, &edit);
  const int field_need = widest + text_margins.left() + text_margins.right() + 2 * 2 + cursor;
  return {field_need + designed.width - field.width(), list.sizeHint().height()};
}

// What the button needs to show its caption whole: the style's button around the caption. The
// caption is left out of the style's question, so that a style's least width for captioned
// buttons (a matter of looks: Fusion's 80 pixels) does not count as a need of the caption.
Size ButtonNeed(const QPushButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  const QSize caption = button.fontMetrics().size(Qt::TextShowMnemonic, button.text());
  const QSize need = button.style()->sizeFromContents(QStyle::CT_PushButton, &option, caption, &button);
  return {need.width(), button.sizeHint().height()};
}

LauncherWindow::LauncherWindow(WindowEvents& events)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      events_(events) {
  setObjectName(ToQString(kWindowClass).mid(1));  // "VornaForm", the window's designer name
  setWindowTitle(ToQString(launch::kWindowTitle));

  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    const ControlLayout& c = kLayout[i];
    QWidget* parent = c.parent >= 0 ? controls_[static_cast<std::size_t>(c.parent)] : this;
    QWidget* control = nullptr;
    switch (c.kind) {
      case ControlKind::GroupBox: {
        auto* box = MakeChild<QGroupBox>(parent, ToQString(c.caption));
        box->setFocusPolicy(Qt::NoFocus);
        control = box;
        break;
      }
      case ControlKind::CheckBox: {
        auto* box = MakeChild<QCheckBox>(parent, ToQString(c.caption));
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
        list->setAccessibleName(ToQString(info.key));
        ShowText(*list, ToQString(info.default_value));
        control = list;
        break;
      }
      case ControlKind::Button: {
        auto* button = MakeChild<LaunchButton>(parent, ToQString(c.caption));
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
    if (!c.hint.empty()) {
      control->setToolTip(ToQString(c.hint));
      control->setToolTipDuration(TooltipVisibleMs(c.hint));
      control->setAccessibleDescription(ToQString(c.hint));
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

  controller_timer_.setInterval(static_cast<int>(kControllerPollInterval.count()));
  QObject::connect(&controller_timer_, &QTimer::timeout, this,
                   [this] { Guarded([this] { ReadController(); }); });
}

ControllerWindowState LauncherWindow::ControllerState(QComboBox** open_list) const {
  ControllerWindowState state;
  QWidget* popup = QApplication::activePopupWidget();
  state.active =
      isActiveWindow() || (popup && popup->parentWidget() && popup->parentWidget()->window() == this);
  state.box_shown = QApplication::activeModalWidget() != nullptr || !isEnabled();
  QWidget* focus = QApplication::focusWidget();
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    if (kLayout[i].kind != ControlKind::ComboBox) continue;
    auto* list = static_cast<QComboBox*>(controls_[i]);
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

void LauncherWindow::ReadController() {
  controller_keys_.Deliver(
      controller_.Read(), ControllerNow(), [this] { return ControllerState(nullptr); },
      [this](WindowKey key) { DeliverKey(key); });
}

void LauncherWindow::DeliverKey(WindowKey key) {
  if (key == WindowKey::Launch) {
    events_.LaunchClicked();  // what the button's click does
    return;
  }
  Qt::Key qt_key = Qt::Key_unknown;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  switch (key) {
    case WindowKey::Tab:
      qt_key = Qt::Key_Tab;
      break;
    case WindowKey::ShiftTab:
      qt_key = Qt::Key_Backtab;  // what Qt makes of Shift+Tab
      modifiers = Qt::ShiftModifier;
      break;
    case WindowKey::Space:
      qt_key = Qt::Key_Space;
      break;
    case WindowKey::F4:
      qt_key = Qt::Key_F4;
      break;
    case WindowKey::Up:
      qt_key = Qt::Key_Up;
      break;
    case WindowKey::Down:
      qt_key = Qt::Key_Down;
      break;
    case WindowKey::Enter:
      qt_key = Qt::Key_Return;
      break;
    case WindowKey::Escape:
      qt_key = Qt::Key_Escape;
      break;
    case WindowKey::Launch:
    case WindowKey::BoxEnter:
    case WindowKey::BoxEscape:
      return;
  }
  // Press and release each to where the keyboard's would go at that moment: an open drop-down's
  // entries, else the focused control.
  for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QComboBox* open_list = nullptr;
    ControllerState(&open_list);
    QWidget* target = open_list ? open_list->view() : QApplication::focusWidget();
    if (!target || (target->window() != this && !open_list)) return;
    const QString text = qt_key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    QKeyEvent event(type, qt_key, modifiers, text);
    QCoreApplication::sendEvent(target, &event);
  }
}

bool LauncherWindow::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::WindowActivate:
      // The controller is read only while the window is active; SDL starts at the first reading,
      // after the window was first mapped.
      controller_keys_.StartAfresh();
      controller_timer_.start();
      break;
    case QEvent::WindowDeactivate:
      // An open drop-down of the window's own leaves it active for the controller.
      if (!ControllerState(nullptr).active) controller_timer_.stop();
      break;
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::StyleChange:
      LayOutAgainLater();
      break;
    default:
      break;
  }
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

void LauncherWindow::ApplyLayout() {
  // The controls as the style will draw them, with the fonts the desktop gives them.
  ensurePolished();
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
  const double factor = LayoutFactor(needs);

  const Rect client = Scaled({0, 0, kClientWidth, kClientHeight}, factor);
  setFixedSize(client.width, client.height);
  for (std::size_t i = 0; i < kLayout.size(); ++i) {
    const Rect place = Scaled(Designed(i), factor);
    QPoint origin;
    if (kLayout[i].parent >= 0) {
      // Setting controls are placed within the content area the style gives their group box.
      const Margins& frame = needs.frame[static_cast<std::size_t>(kLayout[i].parent)];
      origin = QPoint(frame.left, frame.top);
    }
    controls_[i]->setGeometry(origin.x() + place.left, origin.y() + place.top, place.width, place.height);
  }
}

void LauncherWindow::SetText(launch::Setting setting, const std::string& text) {
  ShowText(*ComboBox(setting), QString::fromStdString(text));
}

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

// The boxes' frame: a title and a close button (which answers as Escape does), no minimise or
// maximise, on every platform.
constexpr Qt::WindowFlags kBoxFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Qt's own title bar on Wayland (its "bradient" decoration, used where the compositor draws no
// frame) centres the title, in a 14-pixel font, over the whole surface and cuts it where its
// buttons begin, 77 pixels from the right edge; its frame adds 3 pixels either side. A box at least
// this wide shows its title whole there; QMessageBox itself leaves only 50 pixels beside the title.
int WaylandTitleWidth(const QString& title) {
  QFont font = QApplication::font();
  font.setPixelSize(14);
  const int title_width = std::max(QFontMetrics(font).horizontalAdvance(title),
                                   QFontMetrics(QApplication::font()).horizontalAdvance(title));
  return title_width + 2 * 77 - 2 * 3;
}

// Makes `box` one of the launcher's boxes: transient for `owner` (none: it stands alone), with
// the boxes' frame, and on Wayland wide enough for its title.
void PrepareBox(QMessageBox& box, QWidget* owner) {
  box.setParent(owner, kBoxFlags);
  box.setTextFormat(Qt::PlainText);
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
    // QMessageBox sizes itself from its grid's least width; a spacer across the grid raises it.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
      grid->addItem(std::make_unique<QSpacerItem>(WaylandTitleWidth(box.windowTitle()), 0, QSizePolicy::Fixed,
                                                  QSizePolicy::Minimum)
                        .release(),
                    grid->rowCount(), 0, 1, grid->columnCount());
    }
  }
}

class QtToolkit final : public Toolkit {
 public:
  QtToolkit() = default;
  ~QtToolkit() override {
    window_.reset();  // before the application it belongs to
  }

  void Start() override;
  View& CreateWindow(WindowEvents& events) override;
  void ShowWindow() override;
  void Run() override;
  void Quit() override;
  ReportAnswer ShowErrorReport(const std::string& text) override;
  void ShowErrorBox(const std::string& text, const std::string& caption) override;

 private:
  // The boxes are transient for the launcher window while it is on the screen, so that a
  // compositor places them over it; before it shows (Autostart) they stand alone.
  QWidget* BoxOwner() const { return window_ && window_->isVisible() ? window_.get() : nullptr; }

  // QApplication keeps references to these for its lifetime. The launcher's own arguments belong
  // to the game and are not given to Qt.
  int argc_ = 1;
  std::array<char, 9> arg0_{"launcher"};
  std::array<char*, 2> argv_{arg0_.data(), nullptr};
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<LauncherWindow> window_;
  WindowEvents* events_ = nullptr;
  bool running_ = false;
  bool quit_requested_ = false;
};

void QtToolkit::Start() {
  if (application_) return;
  // Qt's own high-DPI scaling follows the desktop (the screen's pixel ratio, QT_SCALE_FACTOR): the
  // environment is left as it is, for Qt and for the game, which inherits it.
  // Reading the desktop's font configuration is the largest single step before the window can be
  // measured. It runs beside the start of Qt (the display connection, the platform plugin), and
  // Qt's font database finds it done; fontconfig makes its first initialisation safe to race.
  const std::jthread fonts([] { FcInit(); });
  application_ = std::make_unique<QApplication>(argc_, argv_.data());
  QApplication::setApplicationName(ToQString(launch::kDesktopName));
  QApplication::setApplicationDisplayName(ToQString(launch::kWindowTitle));
  QGuiApplication::setDesktopFileName(ToQString(launch::kDesktopName));
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setStyle(std::make_unique<LauncherStyle>().release());  // the application owns its style
  // The icon is left to the event loop's first pass: adding its files decodes all four images (and
  // makes Qt load its image plugins to tell their format), which the window's first frame does not
  // need. The window manager shows the icon as soon as it is set.
  QTimer::singleShot(0, application_.get(), [] {
    QIcon icon;
    for (int size : {16, 32, 48, 256})
      icon.addFile(QStringLiteral(":/MAINICON/%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
  });
}

View& QtToolkit::CreateWindow(WindowEvents& events) {
  events_ = &events;
  window_ = std::make_unique<LauncherWindow>(events);
  return *window_;
}

void QtToolkit::ShowWindow() {
  window_->Place();
  events_->Showing();
  window_->show();
  WindowShown(*window_);
}

void QtToolkit::Run() {
  if (!quit_requested_) {
    running_ = true;
    QApplication::exec();
    running_ = false;
  }
  // The loop's last pass: what is already waiting is handled, nothing new is waited for.
  QApplication::processEvents();
}

void QtToolkit::Quit() {
  quit_requested_ = true;
  if (running_) QApplication::exit(0);
}

ReportAnswer QtToolkit::ShowErrorReport(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, ToQString(launch::kWindowTitle), QString::fromStdString(text),
                  QMessageBox::NoButton);
  PrepareBox(box, BoxOwner());
  QPushButton* ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
  QPushButton* abort = box.addButton(QStringLiteral("Abort"), QMessageBox::RejectRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);  // Escape and the box's close button answer OK
  AwaitAnswer(box);
  return box.clickedButton() == abort ? ReportAnswer::Abort : ReportAnswer::Ok;
}

void QtToolkit::ShowErrorBox(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption), QString::fromStdString(text),
                  QMessageBox::Ok);
  PrepareBox(box, BoxOwner());
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  AwaitAnswer(box);
}

}  // namespace
}  // namespace ui

void VornaCreateQtToolkit(std::unique_ptr<ui::Toolkit>& toolkit) {
  toolkit = std::make_unique<ui::QtToolkit>();
}
