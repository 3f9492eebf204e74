#include "ui/qt/boxes.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <algorithm>
#include <memory>

#include "launch/product.h"
#include "ui/qt/interaction.h"
#include "ui/qt/qt_support.h"
#include "ui/texts.h"

namespace ui {
namespace {

// The boxes' frame: a title and a close button (which answers as Escape does), no minimise or
// maximise, on every platform.
constexpr Qt::WindowFlags kBoxFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Qt's own title bar on Wayland (its "bradient" decoration, used where the compositor draws no
// frame) centres the title, in a 14-pixel font, over the whole surface and cuts it where its
// buttons begin, 77 pixels from the right edge; its frame adds 3 pixels either side. A box at least
// this wide shows its title whole there; QMessageBox itself leaves only 50 pixels beside the title.
// Which decoration a session uses is the compositor's choice, which Qt does not tell the window: the
// width is given on every Wayland session, and where the compositor draws the frame the box is only
// wider than it needs to be.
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

}  // namespace

ReportAnswer ShowReportBox(QWidget* owner, const std::string& text, Language language) {
  QMessageBox box(QMessageBox::Critical, ToQString(launch::kWindowTitle), QString::fromStdString(text),
                  QMessageBox::NoButton);
  PrepareBox(box, owner);
  QPushButton* ok = box.addButton(QStringLiteral("&") + ToQString(Translate(language, kReportOkButton)),
                                  QMessageBox::AcceptRole);
  QPushButton* abort =
      box.addButton(ToQString(Translate(language, kReportAbortButton)), QMessageBox::RejectRole);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);  // Escape and the box's close button answer OK
  AwaitAnswer(box);
  return box.clickedButton() == abort ? ReportAnswer::Abort : ReportAnswer::Ok;
}

void ShowErrorBox(QWidget* owner, const std::string& text, const std::string& caption, Language language) {
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption), QString::fromStdString(text),
                  QMessageBox::Ok);
  PrepareBox(box, owner);
  // Qt's own text for the standard button unless there is a translation (Qt loads none of its own).
  if (language != Language::English)
    box.button(QMessageBox::Ok)->setText(ToQString(Translate(language, kReportOkButton)));
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  AwaitAnswer(box);
}

}  // namespace ui
