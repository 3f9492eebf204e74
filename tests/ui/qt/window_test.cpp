// The Qt window module in this process under the offscreen platform: the window and its twelve
// controls as built, the keyboard, the events it raises, the loop and the two boxes.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "launch/product.h"
#include "support/product_names.h"
#include "support/temp_folder.h"
#include "ui/controller_script.h"
#include "ui/layout.h"
#include "ui/qt/controller_input.h"
#include "ui/qt/module.h"
#include "ui/qt/processes.h"
#include "ui/texts.h"

extern char** environ;

// Readable failures for Qt's geometry.
void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << " x " << size.height(); }
void PrintTo(const QPoint& point, std::ostream* out) { *out << "(" << point.x() << ", " << point.y() << ")"; }
void PrintTo(const QRect& rect, std::ostream* out) {
  *out << "(" << rect.x() << ", " << rect.y() << ") " << rect.width() << " x " << rect.height();
}

namespace {

using launch::Setting;

// Records the events the window raises; optional reactions run inside them.
struct RecordingEvents : ui::WindowEvents {
  void Showing() override {
    log.push_back("Showing");
    if (on_showing) on_showing();
  }
  void CloseRequested() override {
    log.push_back("CloseRequested");
    if (on_close) on_close();
  }
  void LaunchClicked() override {
    log.push_back("LaunchClicked");
    if (on_launch) on_launch();
  }
  std::vector<std::string> log;
  std::function<void()> on_showing, on_close, on_launch;
};

// The designed layout: kind, parent, place within the parent's client area (the group box's
// content area for the setting controls), size, caption and hint, before the window is scaled.
struct Designed {
  const char* name;
  const char* kind;
  const char* parent;  // "": the window
  int left, top, width, height;
  const char* caption;
  const char* hint;
};
constexpr Designed kDesigned[] = {
    {"GroupBox1", "QGroupBox", "", 12, 9, 289, 121, "Main settings", ""},
    {"CheckBox1", "QCheckBox", "GroupBox1", 16, 4, 77, 19, "Windowed",
     "Enabling may work around some startup issues"},
    {"CheckBox2", "QCheckBox", "GroupBox1", 16, 27, 52, 19, "VSync",
     "Performance may slightly improve if disabled"},
    {"CheckBox3", "QCheckBox", "GroupBox1", 16, 50, 86, 19, "Post Process",
     "Disabling may work around some startup issues"},
    {"CheckBox6", "QCheckBox", "GroupBox1", 16, 73, 71, 19, "No music", "Disable music in game"},
    {"ComboBox1", "QComboBox", "GroupBox1", 167, 4, 100, 23, "", "Forces a specific window resolution"},
    {"ComboBox2", "QComboBox", "GroupBox1", 167, 36, 100, 23, "",
     "Lowering may improve frame rate consistency (press 0 to show FPS counter)"},
    {"ComboBox3", "QComboBox", "GroupBox1", 167, 69, 100, 23, "", "Run game in the specified language"},
    {"GroupBox2", "QGroupBox", "", 12, 135, 203, 66, "Other settings", ""},
    {"CheckBox4", "QCheckBox", "GroupBox2", 16, 10, 74, 19, "Dev mode",
     "Enable level editor in game + unlock all levels (press F11 to open editor)"},
    {"CheckBox5", "QCheckBox", "GroupBox2", 116, 10, 69, 19, "Autostart", "Don't show this window"},
    {"Button1", "QPushButton", "", 226, 141, 76, 60, "Launch", ""},
};

QString Caption(QWidget* control) {
  if (auto* box = qobject_cast<QGroupBox*>(control)) return box->title();
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  return "";
}

// The one factor (on the layout rule's steps) that gives the window and every control the size and
// place they have, setting controls counted from their group box's content area; none when no
// single factor does.
std::optional<double> OneFactor(QWidget* window) {
  for (int step = 0; step <= 4 * 256; ++step) {
    const double factor = 1 + step * ui::kFactorStep;
    const ui::Rect client = ui::Scaled({0, 0, 313, 212}, factor);
    if (window->size() != QSize(client.width, client.height)) continue;
    bool all = true;
    for (const Designed& d : kDesigned) {
      QWidget* control = window->findChild<QWidget*>(d.name);
      const QPoint origin = control->parentWidget() == window
                                ? QPoint(0, 0)
                                : control->parentWidget()->contentsRect().topLeft();
      const ui::Rect place = ui::Scaled({d.left, d.top, d.width, d.height}, factor);
      all = all && control->geometry() ==
                       QRect(origin + QPoint(place.left, place.top), QSize(place.width, place.height));
    }
    if (all) return factor;
  }
  return std::nullopt;
}

// Qt cannot start in these tests only where the test machine lacks its offscreen platform.
[[noreturn]] void EndWithoutWindow(const char* platform, const char* reason) {
  std::fprintf(stderr, "Qt cannot start (%s): %s\n", platform ? platform : "", reason);
  std::_Exit(1);
}

class QtWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VornaCreateQtToolkit(toolkit_, &EndWithoutWindow);
    ASSERT_TRUE(toolkit_);
    toolkit_->Start();
    view_ = &toolkit_->CreateWindow(events_);
  }

  QWidget* Window() const {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName().toStdString() == test_support::kWindowName) return widget;
    }
    return nullptr;
  }
  template <class T = QWidget>
  T* Control(const char* name) const {
    return Window()->findChild<T*>(name);
  }
  // The widget that has the keyboard focus, named by its control (a list's text field is its list).
  std::string FocusedControl() const {
    QWidget* focus = QApplication::focusWidget();
    if (focus && qobject_cast<QLineEdit*>(focus) && qobject_cast<QComboBox*>(focus->parentWidget()))
      focus = focus->parentWidget();
    return focus ? focus->objectName().toStdString() : "";
  }
  void ShowAndActivate() {
    toolkit_->ShowWindow();
    // On an X server without a window manager the window takes the focus only once it is mapped.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window()));
    Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
  }

  std::unique_ptr<ui::Toolkit> toolkit_;
  RecordingEvents events_;
  ui::View* view_ = nullptr;
};

TEST_F(QtWindowTest, WindowIsFixedSizeWithoutMaximiseAndWithItsTitle) {
  QWidget* window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isWindow());
  EXPECT_EQ(window->windowTitle().toStdString(), test_support::kTitle);
  // The design scaled as a whole, and fixed at that size.
  const std::optional<double> factor = OneFactor(window);
  ASSERT_TRUE(factor);
  EXPECT_EQ(window->minimumSize(), window->size());
  EXPECT_EQ(window->maximumSize(), window->size());
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(window->isVisible());  // hidden until shown
  // A screen reader announces a window with its title, not a nameless pane.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::Window);
  EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), launch::kWindowTitle);
}

TEST_F(QtWindowTest, ApplicationCarriesTheIconInFourSizes) {
  // From the event loop's first pass on.
  toolkit_->Quit();
  toolkit_->Run();
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.isNull());
  for (int size : {16, 32, 48, 256}) {
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
  }
}

TEST_F(QtWindowTest, ShowingRunsPlacedAndBeforeTheWindowIsVisible) {
  bool visible_in_showing = true;
  QPoint place_in_showing;
  events_.on_showing = [&] {
    visible_in_showing = Window()->isVisible();
    place_in_showing = Window()->frameGeometry().topLeft();
  };
  toolkit_->ShowWindow();

  EXPECT_EQ(events_.log, std::vector<std::string>{"Showing"});
  EXPECT_FALSE(visible_in_showing);
  EXPECT_TRUE(Window()->isVisible());
  // Centred on the primary screen with its frame, each half truncated.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect frame = Window()->frameGeometry();
  const QMargins margins = Window()->windowHandle()->frameMargins();
  EXPECT_EQ(frame.size(), Window()->size().grownBy(margins));
  EXPECT_EQ(frame.left(), (screen.width() - frame.width()) / 2);
  EXPECT_EQ(frame.top(), (screen.height() - frame.height()) / 2);
  EXPECT_EQ(place_in_showing, frame.topLeft());
}

TEST_F(QtWindowTest, EveryControlIsBuiltAsDesigned) {
  for (const Designed& d : kDesigned) {
    SCOPED_TRACE(d.name);
    QWidget* control = Control(d.name);
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->metaObject()->className(), d.kind);
    ASSERT_NE(control->parentWidget(), nullptr);
    const bool in_group = *d.parent != '\0';
    EXPECT_EQ(control->parentWidget()->objectName().toStdString(),
              in_group ? d.parent : test_support::kWindowName);
    EXPECT_EQ(Caption(control), d.caption);
    EXPECT_EQ(control->toolTip(), d.hint);
    EXPECT_EQ(control->accessibleDescription(), d.hint);  // what a screen reader says of it
    if (*d.hint) {
      EXPECT_EQ(control->toolTipDuration(), 2500 + 200 * static_cast<int>(std::string(d.hint).size()));
    }
    EXPECT_TRUE(control->isEnabled());
    EXPECT_EQ(control->focusPolicy(),
              in_group || d.kind == std::string("QPushButton") ? Qt::StrongFocus : Qt::NoFocus);
  }
  // Places and sizes: the design, scaled by one factor.
  EXPECT_TRUE(OneFactor(Window()));
  // "Don't show this window": 22 characters, shown for 6.9 s.
  EXPECT_EQ(Control("CheckBox5")->toolTipDuration(), 6900);
  EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
}

TEST_F(QtWindowTest, CheckBoxesHoldTheDesignedDefaultsAndHaveTwoStates) {
  const std::pair<const char*, bool> expected[] = {{"CheckBox1", false}, {"CheckBox2", true},
                                                   {"CheckBox3", true},  {"CheckBox4", false},
                                                   {"CheckBox5", false}, {"CheckBox6", false}};
  for (const auto& [name, checked] : expected) {
    auto* box = Control<QCheckBox>(name);
    ASSERT_NE(box, nullptr) << name;
    EXPECT_EQ(box->isChecked(), checked) << name;
    EXPECT_FALSE(box->isTristate()) << name;
  }
}

TEST_F(QtWindowTest, ListsAreEditableWithTheirChoicesAndNoCompletion) {
  struct ListCase {
    const char* name;
    const char* accessible_name;
    Setting setting;
    const char* text;
    int index;
    QStringList entries;
  };
  const ListCase cases[] = {
      {"ComboBox1",
       "Resolution",
       Setting::Resolution,
       "1920x1080",
       0,
       {"1920x1080", "1680x1050", "1600x1024", "1600x900", "1440x900", "1366x768", "1360x768", "1280x1024",
        "1280x960", "1280x800", "1280x768", "1280x720", "1176x664", "1152x864", "1024x768", "800x600",
        "720x480", "640x480"}},
      {"ComboBox2", "FPS", Setting::FPS, "60fps", 0, {"60fps", "30fps", "20fps", "15fps", "12fps", "10fps"}},
      {"ComboBox3",
       "Language",
       Setting::Language,
       "english",
       1,
       {"czech", "english", "french", "german", "italian", "japanese", "korean", "polish", "portuguese",
        "russian", "spanish", "tchinese"}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto* list = Control<QComboBox>(c.name);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isEditable());
    // What a screen reader receives: the list named by its setting and valued by its text, and its
    // text field, which takes the focus, named as the list.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ComboBox);
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), c.accessible_name);
    EXPECT_EQ(accessible->text(QAccessible::Value), c.text);
    EXPECT_EQ(accessible->text(QAccessible::Description), list->toolTip());
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(list->lineEdit());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(QAccessible::Name).toStdString(), c.accessible_name);
    EXPECT_EQ(field->text(QAccessible::Value), c.text);
    EXPECT_EQ(accessible->indexOfChild(field), 1);
    EXPECT_EQ(list->currentText(), c.text);
    EXPECT_EQ(view_->Text(c.setting), c.text);
    EXPECT_EQ(list->currentIndex(), c.index);
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(list->maxVisibleItems(), 8);
    EXPECT_EQ(list->completer(), nullptr);
    EXPECT_EQ(list->insertPolicy(), QComboBox::NoInsert);
    EXPECT_FALSE(list->view()->isVisible());
  }
}

TEST_F(QtWindowTest, ButtonIsNeitherDefaultNorAutoDefault) {
  auto* button = Control<QPushButton>("Button1");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->isDefault());
  EXPECT_FALSE(button->autoDefault());
}

TEST_F(QtWindowTest, TabMovesThroughTheControlsInTheDesignedOrder) {
  ShowAndActivate();
  Control("CheckBox1")->setFocus(Qt::TabFocusReason);
  std::vector<std::string> order{FocusedControl()};
  for (int i = 0; i < 10; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order.push_back(FocusedControl());
  }
  const std::vector<std::string> expected{"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox6",
                                          "ComboBox1", "ComboBox2", "ComboBox3", "CheckBox4",
                                          "CheckBox5", "Button1",   "CheckBox1"};
  EXPECT_EQ(order, expected);

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(FocusedControl(), "Button1");
}

TEST_F(QtWindowTest, TypedTextsAreKeptExactly) {
  ShowAndActivate();
  struct TypedCase {
    const char* list;
    Setting setting;
    const char* typed;
  };
  const TypedCase cases[] = {
      {"ComboBox3", Setting::Language, "English"},      // a capital letter: not the entry "english"
      {"ComboBox3", Setting::Language, "english "},     // a trailing blank
      {"ComboBox1", Setting::Resolution, " 1280x720"},  // a leading blank
      {"ComboBox1", Setting::Resolution, "2560x1440"},  // not in the list
      {"ComboBox1", Setting::Resolution, "1920X1080"},
      {"ComboBox1", Setting::Resolution, "1280"},  // a prefix of entries: no completion
      {"ComboBox2", Setting::FPS, "144fps"},
      {"ComboBox2", Setting::FPS, "30fps"},  // an entry, typed
  };
  for (const TypedCase& c : cases) {
    SCOPED_TRACE(c.typed);
    auto* list = Control<QComboBox>(c.list);
    list->setFocus(Qt::TabFocusReason);
    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), c.typed);
    EXPECT_FALSE(list->view()->isVisible());  // typing does not open the list
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    QTest::keyClick(list->lineEdit(), Qt::Key_Tab);  // leaving the field ends the edit
    EXPECT_EQ(view_->Text(c.setting), c.typed);
    EXPECT_EQ(list->count(), static_cast<int>(launch::Info(c.setting).choices.size()));  // nothing inserted
  }
  EXPECT_TRUE(events_.log == std::vector<std::string>{"Showing"});  // Return pressed no button
}

TEST_F(QtWindowTest, ViewSetsAndReadsTheControlsExactly) {
  const std::string long_text(40000, '9');
  for (const std::string& text : {std::string("1920"), std::string(""),
                                  std::string("fran\xc3\xa7"
                                              "ais"),
                                  std::string("  a b  "), long_text, std::string("1280x720")}) {
    view_->SetText(Setting::Resolution, text);
    EXPECT_EQ(view_->Text(Setting::Resolution), text);
    EXPECT_EQ(Control<QComboBox>("ComboBox1")->currentText().toStdString(), text);
  }
  EXPECT_EQ(Control<QComboBox>("ComboBox1")->currentIndex(), 11);  // an entry's text selects it

  view_->SetFlag(Setting::Autostart, true);
  EXPECT_TRUE(view_->Flag(Setting::Autostart));
  EXPECT_TRUE(Control<QCheckBox>("CheckBox5")->isChecked());
  view_->SetFlag(Setting::VSync, false);
  EXPECT_FALSE(Control<QCheckBox>("CheckBox2")->isChecked());

  EXPECT_TRUE(view_->Enabled());
  view_->SetEnabled(false);
  EXPECT_FALSE(Window()->isEnabled());
  EXPECT_FALSE(view_->Enabled());
  view_->SetEnabled(true);
  EXPECT_TRUE(Window()->isEnabled());

  EXPECT_TRUE(events_.log.empty());  // setting controls raises no event
}

TEST_F(QtWindowTest, CloseRequestsReachTheFrameAndTheWindowStays) {
  toolkit_->ShowWindow();
  Window()->close();  // the system's close request
  EXPECT_TRUE(Window()->isVisible());
  view_->Close();
  EXPECT_EQ(events_.log, (std::vector<std::string>{"Showing", "CloseRequested", "CloseRequested"}));
}

TEST_F(QtWindowTest, ButtonClickAndItsKeysRaiseLaunchClicked) {
  ShowAndActivate();
  QTest::mouseClick(Control("Button1"), Qt::LeftButton);
  Control("Button1")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(Control("Button1"), Qt::Key_Space);
  QTest::keyClick(Control("Button1"), Qt::Key_Return);
  QTest::keyClick(Control("Button1"), Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(Control("Button1"), Qt::Key_Escape);
  // Elsewhere Enter and Escape press nothing.
  for (const char* other : {"CheckBox1", "ComboBox2"}) {
    Control(other)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  }
  EXPECT_EQ(events_.log, (std::vector<std::string>{"Showing", "LaunchClicked", "LaunchClicked",
                                                   "LaunchClicked", "LaunchClicked"}));
}

TEST_F(QtWindowTest, QuitBeforeRunMakesOnePassAndReturns) {
  toolkit_->ShowWindow();
  bool posted_ran = false;
  QTimer::singleShot(0, [&] { posted_ran = true; });
  toolkit_->Quit();
  toolkit_->Run();
  EXPECT_TRUE(posted_ran);
}

TEST_F(QtWindowTest, QuitInsideAnEventEndsTheLoop) {
  events_.on_launch = [&] { toolkit_->Quit(); };
  toolkit_->ShowWindow();
  QTimer::singleShot(0, [&] { Control<QPushButton>("Button1")->click(); });
  toolkit_->Run();
  EXPECT_EQ(events_.log, (std::vector<std::string>{"Showing", "LaunchClicked"}));
}

// Answers the next modal box with `answer` once it is open, after letting `inspect` look at it.
// The check repeats until the box is there and active: the box opens inside the call that the test
// makes next.
void AnswerNextBox(std::function<void(QMessageBox&)> inspect, std::function<void(QMessageBox&)> answer) {
  auto timer = std::make_shared<QTimer>();
  QObject::connect(timer.get(), &QTimer::timeout, [timer, inspect, answer]() mutable {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    if (!box->isActiveWindow()) {  // keys, access keys above all, reach only the active window
      box->activateWindow();
      return;
    }
    timer->stop();
    inspect(*box);
    answer(*box);
    timer.reset();
  });
  timer->start(1);
}

QStringList ButtonTexts(QMessageBox& box) {
  QStringList texts;
  for (QAbstractButton* button : box.buttons()) texts << button->text();
  texts.sort();
  return texts;
}

QAbstractButton* ButtonWithText(QMessageBox& box, const QString& text) {
  for (QAbstractButton* button : box.buttons()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

// A box's frame: a title and a close button, nothing to minimise or maximise.
void ExpectBoxFrame(const QMessageBox& box) {
  const Qt::WindowFlags flags = box.windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

TEST_F(QtWindowTest, ErrorReportShowsTheTextWithOkAndAbort) {
  ShowAndActivate();
  const std::string text =
      "List index (1) out of bounds.\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Abort to "
      "kill the "
      "program.";
  struct AnswerCase {
    const char* how;
    std::function<void(QMessageBox&)> answer;
    ui::ReportAnswer expected;
  };
  const AnswerCase cases[] = {
      {"OK button", [](QMessageBox& box) { ButtonWithText(box, "&OK")->click(); }, ui::ReportAnswer::Ok},
      {"Abort button", [](QMessageBox& box) { ButtonWithText(box, "Abort")->click(); },
       ui::ReportAnswer::Abort},
      {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, ui::ReportAnswer::Ok},
      {"close button", [](QMessageBox& box) { box.close(); }, ui::ReportAnswer::Ok},
      {"Return on the default", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); },
       ui::ReportAnswer::Ok},
      {"access key O", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_O, Qt::AltModifier); },
       ui::ReportAnswer::Ok},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.how);
    QApplication::setActiveWindow(Window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    bool inspected = false;
    AnswerNextBox(
        [&](QMessageBox& box) {
          inspected = true;
          EXPECT_EQ(box.windowTitle().toStdString(), test_support::kTitle);
          EXPECT_EQ(box.icon(), QMessageBox::Critical);
          EXPECT_EQ(box.text().toStdString(), text);
          EXPECT_EQ(box.textFormat(), Qt::PlainText);
          EXPECT_EQ(ButtonTexts(box), (QStringList{"&OK", "Abort"}));
          EXPECT_EQ(box.defaultButton(), ButtonWithText(box, "&OK"));
          EXPECT_EQ(box.escapeButton(), ButtonWithText(box, "&OK"));
          EXPECT_EQ(box.parentWidget(), Window());  // owned by the window, which is the active one
          ExpectBoxFrame(box);
          EXPECT_TRUE(box.isModal());
        },
        c.answer);
    EXPECT_EQ(toolkit_->ShowErrorReport(text), c.expected);
    EXPECT_TRUE(inspected);
  }
  EXPECT_EQ(events_.log, std::vector<std::string>{"Showing"});
}

TEST_F(QtWindowTest, ErrorReportTextIsNeverReadAsMarkup) {
  const std::string text = "Unable to create file \"/tmp/<b>x</b>.ini\": Permission denied.";
  AnswerNextBox([&](QMessageBox& box) { EXPECT_EQ(box.textFormat(), Qt::PlainText); },
                [](QMessageBox& box) { box.close(); });
  EXPECT_EQ(toolkit_->ShowErrorReport(text), ui::ReportAnswer::Ok);
}

// The title an X window manager shows for `window` (_NET_WM_NAME, as xprop reads it).
std::string XWindowTitle(const QWidget& window) {
  const std::string command = "xprop -id " + std::to_string(window.winId()) + " _NET_WM_NAME";
  std::string title;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) title += buffer;
    pclose(pipe);
  }
  return title;
}

// Before the window shows (Autostart with the game missing) the box stands alone; once the window
// is on the screen the box is transient for it, so that a compositor places it over the window.
// The box's title is the caption alone, also where it is not the window's title: Qt would add the
// application's title to it on a desktop (on X, in the desktop row of QtDesktopTest below).
TEST_F(QtWindowTest, ErrorBoxHasTheCaptionTheTextAndOneOkButton) {
  const std::string caption = test_support::kCaption + " (another caption)";
  for (const bool window_shown : {false, true}) {
    SCOPED_TRACE(window_shown ? "window shown" : "before the window shows");
    if (window_shown) toolkit_->ShowWindow();
    bool inspected = false;
    AnswerNextBox(
        [&](QMessageBox& box) {
          inspected = true;
          EXPECT_EQ(box.windowTitle().toStdString(), caption);
          if (QGuiApplication::platformName() == "xcb") {
            EXPECT_EQ(XWindowTitle(box), "_NET_WM_NAME(UTF8_STRING) = \"" + caption + "\"\n");
          }
          EXPECT_EQ(box.text().toStdString(), test_support::kGameMissing);
          EXPECT_EQ(box.icon(), QMessageBox::Critical);
          EXPECT_EQ(box.textFormat(), Qt::PlainText);
          EXPECT_EQ(box.buttons().size(), 1);
          EXPECT_EQ(box.parentWidget(), window_shown ? Window() : nullptr);
          ExpectBoxFrame(box);
          EXPECT_TRUE(box.isModal());
        },
        [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    toolkit_->ShowErrorBox(test_support::kGameMissing, caption);
    EXPECT_TRUE(inspected);
  }
}

// A row's expectation, passed down by QtDesktopTest below; none in a plain run.
std::optional<double> RowExpects(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::strtod(value, nullptr);
}

// Whether `text` shows whole in `list`'s text field. A line edit scrolls a text that does not fit
// so that the cursor at its end stays in view; one that fits is not scrolled, so the cursor moves by
// the text's whole width from its start to its end. Painting settles the scrolling.
::testing::AssertionResult ShowsWhole(QComboBox* list, const QString& text) {
  QLineEdit* edit = list->lineEdit();
  edit->setText(text);
  edit->setCursorPosition(0);
  edit->grab();
  const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  edit->setCursorPosition(static_cast<int>(text.size()));
  edit->grab();
  const int end = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
  const int width = edit->fontMetrics().horizontalAdvance(text);
  if (end - start >= width) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << text.toStdString() << " is " << width << " px wide; the field "
                                       << edit->width() << " px wide shows " << end - start << " px of it";
}

// Every text of `window` whole, every setting control inside its group box's content area, the
// design scaled by one factor and the size fixed.
void ExpectAWholeWindow(QWidget* window) {
  EXPECT_TRUE(OneFactor(window));
  EXPECT_EQ(window->minimumSize(), window->size());  // not resizable
  EXPECT_EQ(window->maximumSize(), window->size());
  for (const Designed& d : kDesigned) {
    SCOPED_TRACE(d.name);
    QWidget* control = window->findChild<QWidget*>(d.name);
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
      EXPECT_LE(box->sizeHint().width(), box->width());
      EXPECT_LE(box->sizeHint().height(), box->height());
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
      EXPECT_LE(button->sizeHint().height(), button->height());
      // The caption is drawn in the style's contents rectangle of the button.
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text();
      const QRect label = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
      const QSize caption = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
      EXPECT_LE(caption.width(), label.width());
      EXPECT_LE(caption.height(), label.height());
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
      EXPECT_LE(list->sizeHint().height(), list->height());
      QString widest;
      for (int i = 0; i < list->count(); ++i) {
        if (list->fontMetrics().horizontalAdvance(list->itemText(i)) >
            list->fontMetrics().horizontalAdvance(widest))
          widest = list->itemText(i);
      }
      EXPECT_TRUE(ShowsWhole(list, widest));
    }
    if (qobject_cast<QGroupBox*>(control->parentWidget())) {
      const QRect area = control->parentWidget()->contentsRect();
      EXPECT_TRUE(area.contains(control->geometry()))
          << ::testing::PrintToString(control->geometry()) << " in " << ::testing::PrintToString(area);
    }
  }
}

// The window at whatever desktop this process runs on (QtDesktopTest runs it on each): a whole
// window, at the desktop's pixel ratio and font.
TEST_F(QtWindowTest, EveryTextFitsAndEverySettingControlLiesInItsGroup) {
  toolkit_->ShowWindow();
  QWidget* window = Window();
  ExpectAWholeWindow(window);
  if (const auto ratio = RowExpects("VORNA_TEST_PIXEL_RATIO")) {
    EXPECT_EQ(window->devicePixelRatio(), *ratio);
  }
  if (const auto points = RowExpects("VORNA_TEST_FONT_POINTS")) {
    EXPECT_EQ(QApplication::font().pointSizeF(), *points);
  }

  // With a font at which every text fits the design, the design itself.
  if (std::getenv("VORNA_TEST_DESIGNED_SIZE")) {
    EXPECT_EQ(window->size(), QSize(313, 212));
    EXPECT_EQ(OneFactor(window), 1.0);
  }
}

// A font changed while the window is shown (a desktop that applies its new font at once) gets a
// window laid out anew: larger, and whole again.
TEST_F(QtWindowTest, AFontChangedWhileShownLaysTheWindowOutAgain) {
  toolkit_->ShowWindow();
  QWidget* window = Window();
  const QSize before = window->size();
  const QFont font = QApplication::font();
  QFont larger = font;
  larger.setPointSizeF(font.pointSizeF() * 2);
  QApplication::setFont(larger);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->width() > before.width(); })) << "not laid out again";
  ExpectAWholeWindow(window);
  QApplication::setFont(font);  // the application's font outlives this test's application
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->size() == before; })) << "not laid out again";
}

constexpr ui::Language kEveryLanguage[] = {
    ui::Language::English,
    ui::Language::Czech,
    ui::Language::French,
    ui::Language::German,
    ui::Language::Italian,
    ui::Language::Japanese,
    ui::Language::Korean,
    ui::Language::Polish,
    ui::Language::Portuguese,
    ui::Language::Russian,
    ui::Language::Spanish,
    ui::Language::TraditionalChinese,
    ui::Language::SimplifiedChinese,
};

QString Translated(ui::Language language, ui::Text text) {
  const std::string_view translated = ui::Translate(language, text);
  return QString::fromUtf8(translated.data(), static_cast<qsizetype>(translated.size()));
}

// The window in each language at this process's desktop (QtDesktopTest runs it on each): its
// captions and hints the language's, at the English window's scale and size, each caption whole,
// a check box wider than designed only where its caption needs it and only into its room, and no
// two controls of one parent overlapping.
TEST(QtLanguageTest, EveryLanguageShowsItsTextsWholeAtTheEnglishScale) {
  QSize english_size;
  for (ui::Language language : kEveryLanguage) {
    SCOPED_TRACE(std::string(ui::LanguageCode(language)));
    std::unique_ptr<ui::Toolkit> toolkit;
    VornaCreateQtToolkit(toolkit, &EndWithoutWindow, language);
    toolkit->Start();
    RecordingEvents events;
    toolkit->CreateWindow(events);
    toolkit->ShowWindow();
    QWidget* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName().toStdString() == test_support::kWindowName) window = widget;
    ASSERT_NE(window, nullptr);
    if (language == ui::Language::English) english_size = window->size();
    if (window->size() != english_size) {
      // Which caption needs more than its room at the English scale (it has to be made shorter).
      double english = 1;
      while (ui::Scaled({0, 0, 313, 212}, english).width != english_size.width()) english += ui::kFactorStep;
      std::string cut;
      for (std::size_t i = 0; i < ui::kLayout.size(); ++i) {
        auto* box = window->findChild<QCheckBox*>(QString::fromUtf8(ui::kLayout[i].name.data(), 9));
        if (!box) continue;
        const auto* group = box->parentWidget();
        const ui::Rect area =
            ui::Scaled(ui::Designed(static_cast<std::size_t>(ui::kLayout[i].parent)), english);
        const ui::Rect place = ui::Scaled(ui::Designed(i), english);
        const int room =
            std::min(ui::Scaled({0, 0, ui::RoomRight(i), 1}, english).width,
                     area.width - group->contentsMargins().left() - group->contentsMargins().right()) -
            place.left;
        if (box->sizeHint().width() > room)
          cut += " \"" + box->text().toStdString() + "\" needs " + std::to_string(box->sizeHint().width()) +
                 " px of " + std::to_string(room) + ";";
      }
      ADD_FAILURE() << "the translation changed the window's scale:" << cut;
    }
    double factor = 0;
    for (int step = 0; step <= 3 * 256 && factor == 0; ++step) {
      const ui::Rect client = ui::Scaled({0, 0, 313, 212}, 1 + step * ui::kFactorStep);
      if (window->size() == QSize(client.width, client.height)) factor = 1 + step * ui::kFactorStep;
    }
    ASSERT_NE(factor, 0);
    for (std::size_t i = 0; i < ui::kLayout.size(); ++i) {
      const ui::ControlLayout& c = ui::kLayout[i];
      SCOPED_TRACE(std::string(c.name));
      QWidget* control = window->findChild<QWidget*>(QString::fromUtf8(c.name.data(), c.name.size()));
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(Caption(control), Translated(language, ui::CaptionText(c)));
      EXPECT_EQ(control->toolTip(), Translated(language, ui::HintText(c)));
      if (!c.hint.empty()) {
        EXPECT_EQ(control->accessibleDescription(), Translated(language, ui::HintText(c)));
      }
      const QPoint origin = control->parentWidget() == window
                                ? QPoint(0, 0)
                                : control->parentWidget()->contentsRect().topLeft();
      const ui::Rect place = ui::Scaled(ui::Designed(i), factor);
      const QRect geometry = control->geometry();
      EXPECT_EQ(geometry.topLeft(), origin + QPoint(place.left, place.top));
      EXPECT_EQ(geometry.height(), place.height);
      EXPECT_GE(geometry.width(), place.width);
      if (auto* box = qobject_cast<QCheckBox*>(control)) {
        EXPECT_LE(box->sizeHint().width(), geometry.width()) << Caption(box).toStdString() << " is cut";
        if (geometry.width() > place.width) {
          EXPECT_EQ(geometry.width(), box->sizeHint().width()) << "grown more than the caption needs";
          EXPECT_LE(place.left + geometry.width(), static_cast<int>(ui::RoomRight(i) * factor + 0.5));
        }
      } else {
        EXPECT_EQ(geometry.width(), place.width);
      }
      if (auto* group = qobject_cast<QGroupBox*>(control)) {
        EXPECT_LE(group->minimumSizeHint().width(), geometry.width())
            << group->title().toStdString() << " is cut";
      } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect label = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        EXPECT_LE(button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width(), label.width());
      }
      if (qobject_cast<QGroupBox*>(control->parentWidget())) {
        EXPECT_TRUE(control->parentWidget()->contentsRect().contains(geometry));
      }
      for (QWidget* other : control->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != control && !other->objectName().isEmpty()) {
          EXPECT_FALSE(geometry.intersects(other->geometry()))
              << "over " << other->objectName().toStdString();
        }
      }
    }
  }
}

// Desktop settings, each in a fresh process (Qt reads them once, as it starts), where the window
// meets EveryTextFitsAndEverySettingControlLiesInItsGroup; one scaled row runs every window test.
// Desktop fonts are set as KDE sets them: in kdeglobals, read by Qt's KDE platform theme, which Qt
// loads on an X server (the offscreen platform has no theme); the rest is Qt's own environment.
TEST(QtDesktopTest, EveryDesktopSettingGivesAWholeWindow) {
  struct Row {
    const char* what;
    const char* kde_font;  // the desktop's font in kdeglobals; none: Qt's own default, offscreen
    std::map<std::string, std::string> environment;
    const char* pixel_ratio;
    bool designed_size;
    const char* tests;
    int wayland_scale = 0;  // on the test's own weston at this output scale; 0: not on Wayland
  };
  const char* const kCheck = "QtWindowTest.EveryTextFitsAndEverySettingControlLiesInItsGroup";
  const char* const kLanguages = "QtLanguageTest.EveryLanguageShowsItsTextsWholeAtTheEnglishScale";
  const Row rows[] = {
      {"Qt's default font", nullptr, {}, "1", false, kCheck},
      {"desktop font 10 pt", "DejaVu Sans,10,-1,5,50,0,0,0,0,0", {}, "1", false, kCheck},
      {"desktop font 11 pt", "DejaVu Sans,11,-1,5,50,0,0,0,0,0", {}, "1", false, kCheck},
      {"desktop font 12 pt, every window test",
       "DejaVu Sans,12,-1,5,50,0,0,0,0,0",
       {},
       "1",
       false,
       "QtWindowTest.*"},
      // Qt follows a font DPI of 144 with a pixel ratio of 1.5.
      {"font DPI 144", nullptr, {{"QT_FONT_DPI", "144"}}, "1.5", false, kCheck},
      {"scale 1.5", nullptr, {{"QT_SCALE_FACTOR", "1.5"}}, "1.5", false, kCheck},
      {"scale 2", nullptr, {{"QT_SCALE_FACTOR", "2"}}, "2", false, kCheck},
      {"a desktop font small enough for the design",
       "DejaVu Sans,6,-1,5,50,0,0,0,0,0",
       {},
       "1",
       true,
       kCheck},
      // Natively on Wayland: the output's scale is Qt's pixel ratio and the buffer's scale.
      {"Wayland, output scale 1", nullptr, {}, "1", false, kCheck, 1},
      {"Wayland, output scale 2", nullptr, {}, "2", false, kCheck, 2},
  };

  test_support::TempFolder folder;
  test_support::XServer x_server;
  x_server.Start();
  ASSERT_FALSE(x_server.Display().empty()) << "no X server (Xvfb) for the desktop fonts";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // Everything a row sets is taken away first, and the parent's test report is its own.
  const std::vector<std::string> row_variables = {"GTEST_OUTPUT",
                                                  "GTEST_FILTER",
                                                  "QT_QPA_PLATFORM",
                                                  "QT_QPA_PLATFORMTHEME",
                                                  "QT_SCALE_FACTOR",
                                                  "QT_FONT_DPI",
                                                  "QT_SCREEN_SCALE_FACTORS",
                                                  "QT_ENABLE_HIGHDPI_SCALING",
                                                  "KDE_SESSION_VERSION",
                                                  "KDE_FULL_SESSION",
                                                  "XDG_CURRENT_DESKTOP",
                                                  "XDG_CONFIG_HOME",
                                                  "DISPLAY",
                                                  "WAYLAND_DISPLAY",
                                                  "XDG_SESSION_TYPE",
                                                  "VORNA_TEST_PIXEL_RATIO",
                                                  "VORNA_TEST_FONT_POINTS",
                                                  "VORNA_TEST_DESIGNED_SIZE"};
  int row_number = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
      const std::string text = *entry;
      const std::size_t equals = text.find('=');
      if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const std::string& name : row_variables) variables.erase(name);
    variables["QT_QPA_PLATFORM"] = "offscreen";
    variables["VORNA_TEST_PIXEL_RATIO"] = row.pixel_ratio;
    if (row.designed_size) variables["VORNA_TEST_DESIGNED_SIZE"] = "1";
    if (row.kde_font) {
      const std::string config = folder / ("config" + std::to_string(row_number));
      std::filesystem::create_directories(config);
      test_support::WriteBytes(config + "/kdeglobals", std::string("[General]\nfont=") + row.kde_font + "\n");
      variables["QT_QPA_PLATFORM"] = "xcb";
      variables["DISPLAY"] = x_server.Display();
      variables["QT_QPA_PLATFORMTHEME"] = "kde";
      variables["KDE_SESSION_VERSION"] = "5";
      variables["XDG_CONFIG_HOME"] = config;
      // The theme really gave Qt the desktop's font.
      const std::string font = row.kde_font;
      const std::size_t size_at = font.find(',') + 1;
      variables["VORNA_TEST_FONT_POINTS"] = font.substr(size_at, font.find(',', size_at) - size_at);
    }
    test_support::Compositor compositor;
    if (row.wayland_scale > 0) {
      ASSERT_TRUE(compositor.Start(folder / ("weston" + std::to_string(row_number)),
                                   {.scale = row.wayland_scale, .x_display = {}}))
          << compositor.Log();
      for (const auto& [name, value] : compositor.ClientVariables()) variables[name] = value;
      variables["QT_QPA_PLATFORM"] = "wayland";
    }
    for (const auto& [name, value] : row.environment) variables[name] = value;
    std::vector<std::string> environment;
    for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);

    const std::string output = folder / ("row" + std::to_string(row_number++) + ".txt");
    const test_support::Ended ended = test_support::Wait(test_support::Spawn(
        {self, std::string("--gtest_filter=") + row.tests + ":" + kLanguages}, environment, output, output));
    const std::string report = test_support::ReadBytes(output);
    EXPECT_TRUE(ended.ended);
    EXPECT_EQ(ended.exit_code, 0) << report;
    EXPECT_NE(report.find(std::string("[       OK ] ") + kCheck), std::string::npos) << report;
    EXPECT_NE(report.find(std::string("[       OK ] ") + kLanguages), std::string::npos) << report;
    if (row.wayland_scale > 0) {
      EXPECT_NE(compositor.Protocol().find("set_app_id(\"" + test_support::kDesktop + "\")"),
                std::string::npos)
          << "not a native Wayland window";
      EXPECT_NE(compositor.Protocol().find("set_buffer_scale(" + std::to_string(row.wayland_scale) + ")"),
                std::string::npos);
    }
    compositor.End();
  }
  x_server.End();
}

// The desktop's scale reaches Qt as in any Qt program, and the environment, which the game
// inherits, stays as the launcher got it.
TEST(QtScalingTest, TheDesktopsScaleIsFollowedAndTheEnvironmentKept) {
  ASSERT_EQ(setenv("QT_SCALE_FACTOR", "2", 1), 0);
  ASSERT_EQ(unsetenv("QT_ENABLE_HIGHDPI_SCALING"), 0);
  std::vector<std::string> before;
  for (char** entry = environ; *entry; ++entry) before.emplace_back(*entry);
  {
    std::unique_ptr<ui::Toolkit> toolkit;
    VornaCreateQtToolkit(toolkit, &EndWithoutWindow);
    toolkit->Start();
    RecordingEvents events;
    toolkit->CreateWindow(events);
    toolkit->ShowWindow();

    std::vector<std::string> after;
    for (char** entry = environ; *entry; ++entry) after.emplace_back(*entry);
    EXPECT_EQ(after, before);

    QWidget* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName().toStdString() == test_support::kWindowName) window = widget;
    }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->devicePixelRatio(), 2);
    EXPECT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2);
    // Centred on the screen, in Qt's scaled pixels like every other size.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = window->frameGeometry();
    EXPECT_EQ(frame.left(), (screen.width() - frame.width()) / 2);
    EXPECT_EQ(frame.top(), (screen.height() - frame.height()) / 2);
  }
  unsetenv("QT_SCALE_FACTOR");
}

// The controller read from a feed of script lines (controller_script.h) instead of SDL: one line a
// reading, at rest once the lines are played. While the feed is held, a reading waits until it is let
// go, as a controller library that probes its devices for long does.
struct ControllerFeed {
  std::mutex mutex;
  std::condition_variable let_go;
  std::deque<std::string> lines;
  bool held = false;
  int readings_held = 0;
  std::atomic<int> reads{0};

  void Play(std::initializer_list<const char*> played) {
    const std::lock_guard<std::mutex> lock(mutex);
    lines.insert(lines.end(), played.begin(), played.end());
  }
  bool Played() {
    const std::lock_guard<std::mutex> lock(mutex);
    return lines.empty();
  }
  void Hold() {
    const std::lock_guard<std::mutex> lock(mutex);
    held = true;
  }
  void LetGo() {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      held = false;
    }
    let_go.notify_all();
  }
  // Whether a reading is waiting in the hold now.
  bool ReadingHeld() {
    const std::lock_guard<std::mutex> lock(mutex);
    return readings_held > 0;
  }
};

class FeedSource final : public ui::ControllerSource {
 public:
  explicit FeedSource(std::shared_ptr<ControllerFeed> feed) : feed_(std::move(feed)) {}
  std::optional<ui::ControllerReading> Read() override {
    ++feed_->reads;
    std::string line = "-";
    {
      std::unique_lock<std::mutex> lock(feed_->mutex);
      ++feed_->readings_held;
      feed_->let_go.wait(lock, [this] { return !feed_->held; });
      --feed_->readings_held;
      if (!feed_->lines.empty()) {
        line = feed_->lines.front();
        feed_->lines.pop_front();
      }
    }
    return controller_script::ReadingOf(line);
  }

 private:
  std::shared_ptr<ControllerFeed> feed_;  // shared: the reader's thread may outlive the test
};

class QtControllerTest : public QtWindowTest {
 protected:
  void SetUp() override {
    ui::SetControllerSourceMaker([feed = feed_] { return std::make_unique<FeedSource>(feed); });
    QtWindowTest::SetUp();
  }
  void TearDown() override {
    feed_->LetGo();
    toolkit_.reset();
    ui::SetControllerSourceMaker(nullptr);
  }
  // Plays `lines` and waits until the window has taken them and the readings after them.
  void PlayAndWait(std::initializer_list<const char*> lines) {
    feed_->Play(lines);
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed_->Played(); }, 5000)) << "the controller was not read";
    const int after = feed_->reads + 3;
    ASSERT_TRUE(QTest::qWaitFor([&] { return feed_->reads >= after; }, 5000));
    QTest::qWait(50);
  }

  std::shared_ptr<ControllerFeed> feed_ = std::make_shared<ControllerFeed>();
};

// Start launches what the window shows: an open drop-down is closed without a change first, where
// A takes the entry.
TEST_F(QtControllerTest, StartClosesAnOpenListWithoutAChangeThenLaunches) {
  struct Row {
    const char* what;
    std::initializer_list<const char*> lines;
    const char* launched_resolution;
  };
  const Row rows[] = {
      {"down in the open list, then Start", {"-", "a", "-", "down", "-", "start", "-"}, "1920x1080"},
      {"down in the open list, A, then Start",
       {"-", "a", "-", "down", "-", "a", "-", "start", "-"},
       "1680x1050"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    view_->SetText(Setting::Resolution, "1920x1080");
    ShowAndActivate();
    Control("ComboBox1")->setFocus(Qt::TabFocusReason);
    std::string launched;
    bool popup_open = true;
    events_.log.clear();
    events_.on_launch = [&] {
      launched = view_->Text(Setting::Resolution);
      popup_open = QApplication::activePopupWidget() != nullptr;
    };
    PlayAndWait(row.lines);
    EXPECT_EQ(events_.log, std::vector<std::string>{"LaunchClicked"});
    EXPECT_EQ(launched, row.launched_resolution);
    EXPECT_FALSE(popup_open) << "the drop-down was still open at the launch";
  }
}

// While one of the launcher's boxes is shown, A answers it as Enter does and B as Escape does;
// directions and Start do not reach it.
TEST_F(QtControllerTest, TheBoxesAreAnsweredWithAAndB) {
  ShowAndActivate();
  struct Row {
    const char* what;
    const char* answer;
    bool report;
  };
  const Row rows[] = {
      {"the error report, A", "a", true},
      {"the error report, B", "b", true},
      {"the error box, A", "a", false},
      {"the error box, B", "b", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    QApplication::setActiveWindow(Window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window()));
    bool open_after_other_presses = false;
    bool closed_by_test = false;
    AnswerNextBox([](QMessageBox&) {},
                  [&](QMessageBox& box) {
                    PlayAndWait({"-", "down", "-", "start", "-", "x=-30000", "-", "up", "-"});
                    open_after_other_presses = box.isVisible();
                    feed_->Play({row.answer, "-"});
                    // A box the controller leaves open is closed here, so that the test fails
                    // instead of waiting for ever.
                    QTimer::singleShot(3000, &box, [&box, &closed_by_test] {
                      closed_by_test = true;
                      box.close();
                    });
                  });
    if (row.report)
      EXPECT_EQ(toolkit_->ShowErrorReport("A report."), ui::ReportAnswer::Ok);
    else
      toolkit_->ShowErrorBox("A box.", "Caption");
    EXPECT_TRUE(open_after_other_presses);
    EXPECT_FALSE(closed_by_test) << "the controller did not answer the box";
  }
  EXPECT_EQ(events_.log, std::vector<std::string>{"Showing"});  // nothing reached the window
}

// A controller whose reading does not return (SDL's start can take seconds on some machines) never
// holds the window up: while a reading is held, the window answers the keyboard and repaints. What
// is counted happens while the reading is held, so no time enters the check; the limits are reached
// only by a window that is held up.
TEST_F(QtControllerTest, AReaderThatBlocksDoesNotHoldTheWindowUp) {
  feed_->Hold();
  // A window that waits for the reading answers nothing until it is let go: then it is let go
  // here, so that the test fails instead of hanging.
  struct Watchdog {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::atomic<bool> let_go{false};
    std::thread thread;
    void Finish() {
      {
        const std::lock_guard<std::mutex> lock(mutex);
        finished = true;
      }
      done.notify_one();
      if (thread.joinable()) thread.join();
    }
    ~Watchdog() { Finish(); }
  } watchdog;
  watchdog.thread = std::thread([&watchdog, feed = feed_] {
    std::unique_lock<std::mutex> lock(watchdog.mutex);
    if (watchdog.done.wait_for(lock, std::chrono::seconds(20), [&] { return watchdog.finished; })) return;
    watchdog.let_go = true;
    feed->LetGo();
  });
  ShowAndActivate();
  auto* check_box = Control<QCheckBox>("CheckBox1");
  check_box->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return feed_->ReadingHeld(); }, 5000))
      << (watchdog.let_go ? "the window waited for the reading" : "the controller was never read");
  int answers = 0;
  int paints = 0;
  QObject::connect(check_box, &QCheckBox::toggled, [&] { ++answers; });
  struct PaintWatch : QObject {
    int* paints;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++*paints;
      return false;
    }
  } watch;
  watch.paints = &paints;
  check_box->installEventFilter(&watch);
  QTimer typist;
  QObject::connect(&typist, &QTimer::timeout, [&] {
    if (QApplication::focusWidget() == check_box) QTest::keyClick(check_box, Qt::Key_Space);
  });
  typist.start(10);
  const bool answered = QTest::qWaitFor([&] { return answers >= 10 && paints >= 10; }, 30000);
  typist.stop();
  watchdog.Finish();
  EXPECT_FALSE(watchdog.let_go) << "the window waited for the reading";
  EXPECT_TRUE(feed_->ReadingHeld()) << "the reading ended before the window had answered";
  feed_->LetGo();
  EXPECT_TRUE(answered) << "while the reading was held: " << answers << " keys answered, " << paints
                        << " paints";
}

}  // namespace
