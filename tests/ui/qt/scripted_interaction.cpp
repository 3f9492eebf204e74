// The input source of the test build of the window module: it plays the user from a script and
// writes down what the user would have seen, so that a test can run the real launcher as a process
// under the offscreen platform (or any other) with nobody at the screen.
//
// Both files lie beside the module. "interaction.script" holds one step a line:
//   click          click Launch (Button1)
//   close          the system's close request for the window (its close button)
//   state          write the window's state to the log
//   toggle NAME    click the check box NAME (CheckBox1 to CheckBox6)
//   wait NAME      wait until a file NAME exists beside the module
//   ok | abort     answer the next box with its "&OK" / "OK" or its "Abort" button
//   escape         answer the next box with the Escape key
//   dismiss        answer the next box with its close button
// The window steps run one after another once the window is shown, each when the event loop is
// idle; the answers are taken by the boxes as they open. "interaction.log" receives one line per
// event, fields separated by tabs, texts escaped (\\, \t, \r, \n):
//   shown   <state>
//   state   <state>
//   box     <icon> <title> <text> <buttons> <default> <escape> <owner> <state>
// where <state> is "window=none" before the window exists, else "visible=0|1 enabled=0|1" and the
// nine controls as name=value. A box for which the script has no answer, or a window step where a
// box is expected, is written to the log as "error" and ends the process with exit code 3: the
// test sees a failure, never a launcher that waits for ever.
//
// A controller: when "controller.script" lies beside the module (tests/ui/controller_script.h gives
// its format), a virtual game controller (SDL's virtual joystick) is plugged in as soon as the window
// has started SDL, and plays one line each time the window reads it. "unplugged" pulls it out (SDL
// detaches it) for at least one reading, the next reading plugs it in again as a new device, and the
// line after it is its first reading. "controller.log" receives "reading<TAB>N<TAB>FOCUS<TAB>LINE" for
// each line, FOCUS being the name of the control that had the focus as the window's thread last saw
// it (the window reads on a thread of its own), "plug<TAB>-<TAB>FOCUS<TAB>out|in" as the controller is
// pulled out and plugged in again, and "focus<TAB>-<TAB>NAME" each time the focus moves to another
// control.
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/product_names.h"
#include "ui/controller_script.h"
#include "ui/qt/interaction.h"

namespace ui {
namespace {

std::string ModuleFolder() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&AwaitAnswer), &info);
  return QFileInfo(QString::fromUtf8(info.dli_fname)).absolutePath().toStdString() + "/";
}

std::string Escaped(const QString& text) {
  std::string out;
  for (char c : text.toStdString()) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        out += c;
    }
  }
  return out;
}

class Script {
 public:
  static Script& Get() {
    static Script script;
    return script;
  }

  bool Empty() const { return steps_.empty(); }
  std::string Next() const { return steps_.front(); }
  std::string Take() {
    std::string step = steps_.front();
    steps_.pop_front();
    return step;
  }

  void Log(const std::string& line, const char* file = "interaction.log") {
    std::ofstream log(folder_ + file, std::ios::app | std::ios::binary);
    log << line << '\n';
  }
  [[noreturn]] void Fail(const std::string& why) {
    Log("error\t" + why);
    std::_Exit(3);
  }
  std::string Folder() const { return folder_; }

 private:
  Script() : folder_(ModuleFolder()) {
    std::ifstream file(folder_ + "interaction.script");
    for (std::string line; std::getline(file, line);) {
      if (!line.empty()) steps_.push_back(line);
    }
  }
  std::string folder_;
  std::deque<std::string> steps_;
};

bool IsAnswer(const std::string& step) {
  return step == "ok" || step == "abort" || step == "escape" || step == "dismiss";
}

QWidget* LauncherWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName().toStdString() == test_support::kWindowName) return widget;
  }
  return nullptr;
}

std::string WindowState() {
  QWidget* window = LauncherWindow();
  if (!window) return "window=none";
  std::string state =
      "visible=" + std::to_string(window->isVisible()) + " enabled=" + std::to_string(window->isEnabled());
  for (const char* name : {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6"}) {
    state += std::string(" ") + name + "=" + std::to_string(window->findChild<QCheckBox*>(name)->isChecked());
  }
  for (const char* name : {"ComboBox1", "ComboBox2", "ComboBox3"}) {
    state += std::string(" ") + name + "=" + Escaped(window->findChild<QComboBox*>(name)->currentText());
  }
  return state;
}

QString IconName(QMessageBox::Icon icon) {
  switch (icon) {
    case QMessageBox::Critical:
      return "critical";
    case QMessageBox::Warning:
      return "warning";
    case QMessageBox::Information:
      return "information";
    case QMessageBox::Question:
      return "question";
    default:
      return "none";
  }
}

QAbstractButton* ButtonWithText(QMessageBox& box, const QStringList& texts) {
  for (QAbstractButton* button : box.buttons()) {
    if (texts.contains(button->text())) return button;
  }
  return nullptr;
}

// The control that has the focus, as the window's thread last saw it: the virtual controller is
// read on the window's reader thread, which must not ask Qt.
std::atomic<const char*> focused_control{"none"};

void PublishFocus(QWidget* focus) {
  static const char* const kControls[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5",
                                          "CheckBox6", "ComboBox1", "ComboBox2", "ComboBox3", "Button1"};
  const char* name = "none";
  for (QWidget* widget = focus; widget; widget = widget->parentWidget())
    for (const char* control : kControls)
      if (widget->objectName() == QLatin1String(control)) name = control;
  // The focus moving within the program; its leaving the program (the window closing) is no move.
  if (focus && name != focused_control.load())
    Script::Get().Log(std::string("focus\t-\t") + name, "controller.log");
  focused_control = name;
}

void FollowFocus() {
  PublishFocus(QApplication::focusWidget());
  QObject::connect(qApp, &QApplication::focusChanged, qApp,
                   [](QWidget*, QWidget* now) { PublishFocus(now); });
}

std::string FocusedControl() { return focused_control.load(); }

// The virtual controller and its script, played on the window's reader thread inside SDL's update.
// A second virtual joystick, which is no game controller (the window leaves it alone) and which this
// module keeps open, is the clock of the plugging: SDL updates it at each of the window's readings,
// plugged in or not, and it pulls the controller out or plugs it in again from outside the
// controller's own update, which must not end the device it runs for.
class VirtualController {
 public:
  static void PlugInOnceSdlRuns() {
    if (!QFile::exists(QString::fromStdString(Script::Get().Folder() + "controller.script"))) return;
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
      QTimer::singleShot(20, qApp, PlugInOnceSdlRuns);
      return;
    }
    static VirtualController controller;
  }

 private:
  // Being plugged in for the first time (its first reading is the window's, not this module's
  // opening); plugged in; pulled out at the clock's next update (the line "unplugged" was played);
  // pulled out, and plugged in again at the clock's next update, which is a later reading.
  enum class Plug { First, In, Leaving, Out };

  VirtualController() {
    std::ifstream file(Script::Get().Folder() + "controller.script");
    for (std::string line; std::getline(file, line);)
      if (!line.empty()) lines_.push_back(line);
    SDL_VirtualJoystickDesc clock{};
    clock.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    clock.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    clock.nbuttons = 1;
    clock.name = "Vorna test clock";
    clock.userdata = this;
    clock.Update = [](void* self) { static_cast<VirtualController*>(self)->Tick(); };
    clock_ = Open(SDL_JoystickAttachVirtualEx(&clock), "clock");
    PlugIn();
    plug_ = Plug::In;
  }

  static SDL_Joystick* Open(int device, const std::string& what) {
    if (device < 0) Script::Get().Fail("no virtual " + what + ": " + SDL_GetError());
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    if (!joystick) Script::Get().Fail("the virtual " + what + " does not open: " + SDL_GetError());
    return joystick;
  }

  // SDL updates a joystick as it opens it: plugged in again, that update plays the next line, so
  // that the window's first reading is that line, never an empty state before it.
  void PlugIn() {
    SDL_VirtualJoystickDesc description{};
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    description.naxes = SDL_CONTROLLER_AXIS_MAX;
    description.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    description.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;  // the Xbox layout's, in SDL's order
    description.button_mask = (1u << description.nbuttons) - 1;
    description.name = "Vorna test controller";
    description.userdata = this;
    description.Update = [](void* self) { static_cast<VirtualController*>(self)->Update(); };
    const int device = SDL_JoystickAttachVirtualEx(&description);
    id_ = SDL_JoystickGetDeviceInstanceID(device);
    joystick_ = Open(device, "controller");
  }

  void PullOut() {
    int device = 0;
    while (device < SDL_NumJoysticks() && SDL_JoystickGetDeviceInstanceID(device) != id_) ++device;
    if (device == SDL_NumJoysticks() || SDL_JoystickDetachVirtual(device) != 0)
      Script::Get().Fail(std::string("the virtual controller cannot be pulled out: ") + SDL_GetError());
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    plug_ = Plug::Out;
    Script::Get().Log("plug\t-\t" + FocusedControl() + "\tout", "controller.log");
  }

  void Tick() {
    if (plug_ == Plug::Leaving) {
      PullOut();
    } else if (plug_ == Plug::Out) {
      Script::Get().Log("plug\t-\t" + FocusedControl() + "\tin", "controller.log");
      plug_ = Plug::In;
      PlugIn();
    }
  }

  void Update() {
    if (plug_ != Plug::In) return;
    while (next_ < lines_.size() && lines_[next_].rfind("wait ", 0) == 0) {
      if (!QFile::exists(QString::fromStdString(Script::Get().Folder() + lines_[next_].substr(5)))) return;
      ++next_;
    }
    if (next_ == lines_.size()) return;
    const std::string& line = lines_[next_++];
    Script::Get().Log("reading\t" + std::to_string(next_) + "\t" + FocusedControl() + "\t" + line,
                      "controller.log");
    const std::optional<ControllerReading> reading = controller_script::ReadingOf(line);
    if (!reading) {
      plug_ = Plug::Leaving;
      return;
    }
    const std::pair<bool, SDL_GameControllerButton> buttons[] = {
        {reading->dpad_up, SDL_CONTROLLER_BUTTON_DPAD_UP},
        {reading->dpad_down, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {reading->dpad_left, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
        {reading->dpad_right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
        {reading->a, SDL_CONTROLLER_BUTTON_A},
        {reading->b, SDL_CONTROLLER_BUTTON_B},
        {reading->start, SDL_CONTROLLER_BUTTON_START}};
    // Asked of SDL: during the update of SDL's opening, the opener does not have it yet.
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id_);
    for (int button = 0; button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT; ++button)
      SDL_JoystickSetVirtualButton(joystick, button, 0);
    for (const auto& [held, button] : buttons)
      if (held) SDL_JoystickSetVirtualButton(joystick, button, 1);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(reading->stick_x));
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(reading->stick_y));
  }

  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  std::atomic<Plug> plug_{Plug::First};  // set on the window's thread as the controller first comes
  SDL_JoystickID id_ = -1;
  SDL_Joystick* joystick_ = nullptr;
  SDL_Joystick* clock_ = nullptr;
};

void RunNextWindowStep();

void ScheduleNextWindowStep() {
  if (!Script::Get().Empty()) QTimer::singleShot(0, qApp, RunNextWindowStep);
}

void RunNextWindowStep() {
  Script& script = Script::Get();
  if (script.Empty()) return;
  const std::string step = script.Next();
  if (IsAnswer(step)) script.Fail("a box was expected for '" + step + "'");
  if (step.rfind("wait ", 0) == 0) {
    if (!QFile::exists(QString::fromStdString(script.Folder() + step.substr(5)))) {
      QTimer::singleShot(20, qApp, RunNextWindowStep);  // not yet: looked at again shortly
      return;
    }
    script.Take();
  } else {
    script.Take();
    QWidget* window = LauncherWindow();
    if (!window) script.Fail("no window for '" + step + "'");
    if (step == "click")
      window->findChild<QPushButton*>("Button1")->click();
    else if (step == "close")
      window->close();
    else if (step == "state")
      script.Log("state\t" + WindowState());
    else if (step.rfind("toggle ", 0) == 0 &&
             window->findChild<QCheckBox*>(QString::fromStdString(step.substr(7))))
      window->findChild<QCheckBox*>(QString::fromStdString(step.substr(7)))->click();
    else
      script.Fail("unknown step '" + step + "'");
  }
  ScheduleNextWindowStep();
}

}  // namespace

void AwaitAnswer(QMessageBox& box) {
  Script& script = Script::Get();
  QAbstractButton* default_button = box.defaultButton();
  QAbstractButton* escape_button = box.escapeButton();
  QStringList buttons;
  for (QAbstractButton* button : box.buttons()) buttons << button->text();
  script.Log("box\t" + IconName(box.icon()).toStdString() + "\t" + Escaped(box.windowTitle()) + "\t" +
             Escaped(box.text()) + "\t" + Escaped(buttons.join(',')) + "\t" +
             Escaped(default_button ? default_button->text() : "none") + "\t" +
             Escaped(escape_button ? escape_button->text() : "none") + "\t" +
             (box.parentWidget() ? box.parentWidget()->objectName().toStdString() : "none") + "\t" +
             WindowState());
  if (script.Empty() || !IsAnswer(script.Next())) script.Fail("no answer for the box");
  const std::string answer = script.Take();
  // The answer is given the way a user gives it, once the box's own loop runs.
  QTimer::singleShot(0, &box, [&box, answer] {
    if (answer == "ok" || answer == "abort") {
      QAbstractButton* button =
          ButtonWithText(box, answer == "ok" ? QStringList{"&OK", "OK"} : QStringList{"Abort"});
      if (!button) Script::Get().Fail("the box has no button for '" + answer + "'");
      button->click();
    } else if (answer == "escape") {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(&box, &press);
    } else {
      box.close();
    }
  });
  box.exec();
}

void WindowShown(QWidget&) {
  FollowFocus();
  Script::Get().Log("shown\t" + WindowState());
  ScheduleNextWindowStep();
  VirtualController::PlugInOnceSdlRuns();
}

}  // namespace ui
