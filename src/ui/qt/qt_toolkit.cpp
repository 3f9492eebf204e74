// The Qt toolkit: the application's life (its start, the event loop, its end), the launcher window
// and its controller input, and the boxes over them.
#include <QApplication>
#include <QIcon>
#include <QProxyStyle>
#include <QTimer>
#include <array>
#include <memory>
#include <string>

#include "launch/product.h"
#include "ui/layout.h"
#include "ui/qt/accessibility.h"
#include "ui/qt/application_start.h"
#include "ui/qt/boxes.h"
#include "ui/qt/controller_input.h"
#include "ui/qt/interaction.h"
#include "ui/qt/launcher_window.h"
#include "ui/qt/module.h"
#include "ui/qt/platform_plugin.h"
#include "ui/qt/qt_support.h"
#include "ui/toolkit.h"

namespace ui {
namespace {

// The platform's look with the launcher's tooltip delay.
class LauncherStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return kTooltipInitialMs;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

class QtToolkit final : public Toolkit {
 public:
  QtToolkit(EndWithoutWindowFunction end, Language language) : end_(end), language_(language) {}
  ~QtToolkit() override {
    controller_.reset();  // before the window it reads for
    window_.reset();      // before the application it belongs to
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
  EndWithoutWindowFunction end_;
  std::unique_ptr<QApplication> application_;
  std::unique_ptr<LauncherWindow> window_;
  std::unique_ptr<ControllerInput> controller_;
  Language language_;
  WindowEvents* events_ = nullptr;
  bool running_ = false;
  bool quit_requested_ = false;
};

void QtToolkit::Start() {
  if (application_) return;
  // Qt's own high-DPI scaling follows the desktop (the screen's pixel ratio, QT_SCALE_FACTOR): the
  // environment is left as it is, for Qt and for the game, which inherits it.
  StartPlatform(end_, [this] { application_ = MakeApplication(argc_, argv_.data()); });
  InstallAccessibleInterfaces();
  QApplication::setApplicationName(ToQString(launch::kDesktopName));
  // No application display name: Qt would add it to every window title that does not end with it,
  // and a box's title is its caption alone. The window's own title is the application's title.
  QGuiApplication::setDesktopFileName(ToQString(launch::kDesktopName));
  QApplication::setQuitOnLastWindowClosed(false);
  QApplication::setStyle(std::make_unique<LauncherStyle>().release());  // the application owns its style
  // The icon is left to the event loop's first pass: adding its files decodes all four images (and
  // makes Qt load its image plugins to tell their format), which the window's first frame does not
  // need. The window manager shows the icon as soon as it is set.
  QTimer::singleShot(0, application_.get(), [] {
    Guarded([] {
      QIcon icon;
      for (int size : {16, 32, 48, 256})
        icon.addFile(QStringLiteral(":/MAINICON/%1.png").arg(size), QSize(size, size));
      QApplication::setWindowIcon(icon);
    });
  });
}

View& QtToolkit::CreateWindow(WindowEvents& events) {
  events_ = &events;
  window_ = std::make_unique<LauncherWindow>(events, language_);
  controller_ = std::make_unique<ControllerInput>(
      *window_, [&events] { events.LaunchClicked(); }, MakeControllerSource());
  return *window_;
}

void QtToolkit::ShowWindow() {
  window_->Place();
  events_->Showing();
  window_->show();
  controller_->Start();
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
  // A box shown before the window (Autostart) is answered with the controller too.
  if (controller_) controller_->Start();
  return ShowReportBox(BoxOwner(), text, language_);
}

void QtToolkit::ShowErrorBox(const std::string& text, const std::string& caption) {
  if (controller_) controller_->Start();
  ui::ShowErrorBox(BoxOwner(), text, caption, language_);
}

}  // namespace
}  // namespace ui

void VornaCreateQtToolkit(std::unique_ptr<ui::Toolkit>& toolkit, ui::EndWithoutWindowFunction end,
                          ui::Language language) {
  toolkit = std::make_unique<ui::GuardedToolkit>(std::make_unique<ui::QtToolkit>(end, language));
}
