// The launcher window in Qt Widgets, built from kLayout: its controls, the view the form reads and
// sets, its placing on the screen and its layout, measured from what the desktop gives it.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QMargins>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "ui/languages.h"
#include "ui/layout.h"
#include "ui/toolkit.h"
#include "ui/view.h"

class QCloseEvent;
class QEvent;
class QMoveEvent;

namespace ui {

class LauncherWindow final : public QWidget, public View {
 public:
  // The hidden window with its controls holding the designed defaults, wired to `events`; its
  // captions and hints in `language`.
  explicit LauncherWindow(WindowEvents& events, Language language = Language::English);

  bool Flag(launch::Setting setting) const override { return CheckBox(setting)->isChecked(); }
  void SetFlag(launch::Setting setting, bool checked) override { CheckBox(setting)->setChecked(checked); }
  std::string Text(launch::Setting setting) const override {
    return ComboBox(setting)->currentText().toStdString();
  }
  void SetText(launch::Setting setting, const std::string& text) override;
  bool Enabled() const override { return isEnabled(); }
  void SetEnabled(bool enabled) override { setEnabled(enabled); }
  void SetLaunchEnabled(bool enabled) override;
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
  // Measures what the controls need, chooses the factor and places the window's contents. The
  // factor is the design's (the English captions'), so a translation changes it only where its
  // caption does not fit even in its room (LayoutFactor, layout.h).
  void ApplyLayout();
  // What the controls need with their captions as they are.
  LayoutNeeds MeasureNeeds();
  // Sets each control's caption in `language`.
  void SetCaptions(Language language);
  // A font or style that changes while the window lives (a desktop that applies a new font at once,
  // QApplication::setFont) would clip the captions again: the window is measured and laid out anew
  // once the change has reached every control.
  void LayOutAgainLater();

  WindowEvents& events_;
  Language language_;
  std::array<QWidget*, kLayout.size()> controls_{};
  // The frame the last placing assumed; an X11 window manager tells the real one only after the
  // window is mapped, and the window is placed once more when it does.
  std::optional<QMargins> placed_frame_;
  bool frame_settled_ = false;
  bool laid_out_ = false;
  bool layout_pending_ = false;
};

}  // namespace ui
