#include "ui/qt/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace ui {
namespace {

// A list: named by its accessible name, valued by its text, with Qt's usual children (the drop-down's
// entries, then the text field) and actions (open the drop-down).
class ListAccessible final : public QAccessibleWidget {
 public:
  explicit ListAccessible(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    switch (kind) {
      case QAccessible::Name:
        return List().accessibleName().isEmpty() ? List().currentText() : List().accessibleName();
      case QAccessible::Value:
        return List().currentText();
      default:
        return QAccessibleWidget::text(kind);
    }
  }

  int childCount() const override { return List().lineEdit() ? 2 : 1; }

  // The drop-down's entries are made the first time a reader asks for them, as opening the list does.
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(List().view());
    if (index == 1) return QAccessible::queryAccessibleInterface(List().lineEdit());
    return nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    if (child->object() == List().lineEdit()) return 1;
    if (child->object() && child->object() == OpenableView()) return 0;
    return -1;
  }

  QAccessibleInterface* focusChild() const override {
    QAbstractItemView* view = OpenableView();
    if (view && view->isVisible()) {
      QAccessibleInterface* entries = QAccessible::queryAccessibleInterface(view);
      return entries ? entries->focusChild() : nullptr;
    }
    if (List().lineEdit() && List().lineEdit()->hasFocus())
      return QAccessible::queryAccessibleInterface(List().lineEdit());
    return nullptr;
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    const QAbstractItemView* view = OpenableView();
    state.expandable = true;
    state.expanded = view && view->isVisible();
    state.collapsed = !state.expanded;
    state.editable = List().isEditable();
    return state;
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action == showMenuAction() || action == pressAction()) {
      List().showPopup();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == showMenuAction() || action == pressAction()) return {QStringLiteral("Alt+Down")};
    return QAccessibleWidget::keyBindingsForAction(action);
  }

 private:
  QComboBox& List() const { return *static_cast<QComboBox*>(widget()); }
  // The drop-down's view if the list has made it already; view() would make it.
  QAbstractItemView* OpenableView() const { return List().findChild<QAbstractItemView*>(); }
};

QAccessibleInterface* LauncherInterface(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("QComboBox")) return new ListAccessible(static_cast<QComboBox*>(object));
  // A plain widget made a window (a widget of a class of its own reaches this name too when Qt knows
  // none of its classes: it keeps Qt's answer).
  if (class_name == QLatin1String("QWidget") && object->metaObject() == &QWidget::staticMetaObject &&
      static_cast<QWidget*>(object)->isWindow())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
  // A factory installed later is asked first, before Qt Widgets' own.
  QAccessible::installFactory(&LauncherInterface);
}

void NameList(QComboBox& list, const QString& name, const QString& description) {
  for (QWidget* widget : {static_cast<QWidget*>(&list), static_cast<QWidget*>(list.lineEdit())}) {
    if (!widget) continue;
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
  }
}

}  // namespace ui
