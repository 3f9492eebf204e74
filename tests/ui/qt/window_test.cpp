// The Qt window module in this process under the offscreen platform: the window and its twelve
// controls as built, the keyboard, the events it raises, the loop and the two boxes.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/qt/module.h"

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

class QtWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VornaCreateQtToolkit(toolkit_);
    ASSERT_TRUE(toolkit_);
    toolkit_->Start();
    view_ = &toolkit_->CreateWindow(events_);
  }

  QWidget* Window() const {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == "VornaForm") return widget;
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
    QApplication::setActiveWindow(Window());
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
  EXPECT_EQ(window->windowTitle(), "Vorna Launcher");
  EXPECT_EQ(window->size(), QSize(313, 212));
  EXPECT_EQ(window->minimumSize(), QSize(313, 212));
  EXPECT_EQ(window->maximumSize(), QSize(313, 212));
  const Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(window->isVisible());  // hidden until shown
}

TEST_F(QtWindowTest, ApplicationCarriesTheIconInFourSizes) {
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
  EXPECT_EQ(frame.size(),
            QSize(313 + margins.left() + margins.right(), 212 + margins.top() + margins.bottom()));
  EXPECT_EQ(frame.left(), (screen.width() - frame.width()) / 2);
  EXPECT_EQ(frame.top(), (screen.height() - frame.height()) / 2);
  EXPECT_EQ(place_in_showing, frame.topLeft());
}

// The designed layout: kind, parent, place within the parent's client area (the group box's
// designed client area for the setting controls), size, caption and hint.
struct Designed {
  const char* name;
  const char* kind;
  const char* parent;
  int left, top, width, height;
  const char* caption;
  const char* hint;
};
constexpr Designed kDesigned[] = {
    {"GroupBox1", "QGroupBox", "VornaForm", 12, 9, 289, 121, "Main settings", ""},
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
    {"GroupBox2", "QGroupBox", "VornaForm", 12, 135, 203, 66, "Other settings", ""},
    {"CheckBox4", "QCheckBox", "GroupBox2", 16, 10, 74, 19, "Dev mode",
     "Enable level editor in game + unlock all levels (press F11 to open editor)"},
    {"CheckBox5", "QCheckBox", "GroupBox2", 116, 10, 69, 19, "Autostart", "Don't show this window"},
    {"Button1", "QPushButton", "VornaForm", 226, 141, 76, 60, "Launch", ""},
};

QString Caption(QWidget* control) {
  if (auto* box = qobject_cast<QGroupBox*>(control)) return box->title();
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  return "";
}

TEST_F(QtWindowTest, EveryControlIsBuiltAsDesigned) {
  for (const Designed& d : kDesigned) {
    SCOPED_TRACE(d.name);
    QWidget* control = Control(d.name);
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->metaObject()->className(), d.kind);
    ASSERT_NE(control->parentWidget(), nullptr);
    EXPECT_EQ(control->parentWidget()->objectName(), d.parent);
    const bool in_group = std::string(d.parent) != "VornaForm";
    const QPoint origin = in_group ? QPoint(2, 18) : QPoint(0, 0);  // the group's designed client area
    EXPECT_EQ(control->geometry(), QRect(origin + QPoint(d.left, d.top), QSize(d.width, d.height)));
    EXPECT_EQ(Caption(control), d.caption);
    EXPECT_EQ(control->toolTip(), d.hint);
    if (*d.hint) {
      EXPECT_EQ(control->toolTipDuration(), 2500 + 200 * static_cast<int>(std::string(d.hint).size()));
    }
    EXPECT_TRUE(control->isEnabled());
    EXPECT_EQ(control->focusPolicy(),
              in_group || d.kind == std::string("QPushButton") ? Qt::StrongFocus : Qt::NoFocus);
  }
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
    Setting setting;
    const char* text;
    int index;
    QStringList entries;
  };
  const ListCase cases[] = {
      {"ComboBox1",
       Setting::Resolution,
       "1920x1080",
       0,
       {"1920x1080", "1680x1050", "1600x1024", "1600x900", "1440x900", "1366x768", "1360x768", "1280x1024",
        "1280x960", "1280x800", "1280x768", "1280x720", "1176x664", "1152x864", "1024x768", "800x600",
        "720x480", "640x480"}},
      {"ComboBox2", Setting::FPS, "60fps", 0, {"60fps", "30fps", "20fps", "15fps", "12fps", "10fps"}},
      {"ComboBox3",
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
  Control("CheckBox1")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(Control("CheckBox1"), Qt::Key_Return);
  QTest::keyClick(Control("CheckBox1"), Qt::Key_Escape);
  EXPECT_EQ(events_.log, (std::vector<std::string>{"Showing", "LaunchClicked", "LaunchClicked"}));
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
          EXPECT_EQ(box.windowTitle(), "Vorna Launcher");
          EXPECT_EQ(box.icon(), QMessageBox::Critical);
          EXPECT_EQ(box.text().toStdString(), text);
          EXPECT_EQ(box.textFormat(), Qt::PlainText);
          EXPECT_EQ(ButtonTexts(box), (QStringList{"&OK", "Abort"}));
          EXPECT_EQ(box.defaultButton(), ButtonWithText(box, "&OK"));
          EXPECT_EQ(box.escapeButton(), ButtonWithText(box, "&OK"));
          EXPECT_EQ(box.parentWidget(), Window());  // owned by the active window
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

TEST_F(QtWindowTest, ErrorBoxHasTheCaptionTheTextAndOneOkButton) {
  toolkit_->ShowWindow();
  bool inspected = false;
  AnswerNextBox(
      [&](QMessageBox& box) {
        inspected = true;
        EXPECT_EQ(box.windowTitle(), "Vorna Launcher");
        EXPECT_EQ(box.text(), "File vorna.exe not found!");
        EXPECT_EQ(box.icon(), QMessageBox::Critical);
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(box.buttons().size(), 1);
        EXPECT_EQ(box.parentWidget(), nullptr);  // owned by no window
        EXPECT_TRUE(box.isModal());
      },
      [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
  toolkit_->ShowErrorBox("File vorna.exe not found!", "Vorna Launcher");
  EXPECT_TRUE(inspected);
}

// A screen at 150 % (144 dpi) and the desktop's scale variables set: the window still measures
// its designed physical pixels, and the variables reach the game unchanged.
TEST(QtScalingTest, SizesArePhysicalPixelsAtAnyScreenScale) {
  const std::filesystem::path config = std::filesystem::temp_directory_path() / "vorna-qt-150-percent.json";
  std::ofstream(config) << R"({"screens":[{"name":"big","x":0,"y":0,"width":1920,"height":1080,)"
                           R"("logicalDpi":144,"logicalBaseDpi":96}]})";
  const std::string platform = "offscreen:configfile=" + config.string();
  ASSERT_EQ(setenv("QT_QPA_PLATFORM", platform.c_str(), 1), 0);
  ASSERT_EQ(setenv("QT_SCALE_FACTOR", "2", 1), 0);
  ASSERT_EQ(setenv("QT_SCREEN_SCALE_FACTORS", "big=1.5", 1), 0);
  ASSERT_EQ(unsetenv("QT_ENABLE_HIGHDPI_SCALING"), 0);
  {
    std::unique_ptr<ui::Toolkit> toolkit;
    VornaCreateQtToolkit(toolkit);
    toolkit->Start();
    RecordingEvents events;
    toolkit->CreateWindow(events);
    toolkit->ShowWindow();

    EXPECT_STREQ(std::getenv("QT_SCALE_FACTOR"), "2");
    EXPECT_STREQ(std::getenv("QT_SCREEN_SCALE_FACTORS"), "big=1.5");
    EXPECT_EQ(std::getenv("QT_ENABLE_HIGHDPI_SCALING"), nullptr);

    const QScreen* screen = QGuiApplication::primaryScreen();
    EXPECT_EQ(screen->logicalDotsPerInch(), 144);  // the screen is at 150 %
    EXPECT_EQ(screen->geometry().size(), QSize(1920, 1080));
    QWidget* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == "VornaForm") window = widget;
    }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->devicePixelRatio(), 1);
    EXPECT_EQ(window->size(), QSize(313, 212));
    EXPECT_EQ(window->findChild<QWidget*>("Button1")->geometry(), QRect(226, 141, 76, 60));
    // Centred on the 1920 x 1080 screen in its physical pixels.
    const QRect frame = window->frameGeometry();
    EXPECT_EQ(frame.left(), (1920 - frame.width()) / 2);
    EXPECT_EQ(frame.top(), (1080 - frame.height()) / 2);
  }
  std::filesystem::remove(config);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  unsetenv("QT_SCALE_FACTOR");
  unsetenv("QT_SCREEN_SCALE_FACTORS");
}

}  // namespace
