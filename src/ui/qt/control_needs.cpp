#include "ui/qt/control_needs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <algorithm>

namespace ui {

// The field is the style's edit field of the list at its designed size; what lies around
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

// The style's button around the caption. The caption is left out of the style's question, so that a style's
// least width for captioned buttons (a matter of looks: Fusion's 80 pixels) does not count as a need of the
// caption.
Size ButtonNeed(const QPushButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  const QSize caption = button.fontMetrics().size(Qt::TextShowMnemonic, button.text());
  const QSize need = button.style()->sizeFromContents(QStyle::CT_PushButton, &option, caption, &button);
  return {need.width(), button.sizeHint().height()};
}

}  // namespace ui
