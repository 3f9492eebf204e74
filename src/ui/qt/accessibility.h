// What a screen reader on Linux reads of the launcher window: Qt's own accessible interfaces, with
// two of the window's own where Qt's would mislead (through AT-SPI, as Orca reads the window).
#pragma once

class QComboBox;
class QString;

namespace ui {

// Installs the window's accessible interfaces: a plain top-level widget is announced as a frame with
// its title (Qt's own makes it a nameless "filler"), and a list is named by its accessible name and
// valued by its current text (Qt's own names a list by its current text on Linux, so that the list
// would be heard as "1920x1080, combo box"). Call once QApplication exists, before any window is made.
void InstallAccessibleInterfaces();

// Names `list` for a screen reader by `name` and describes it by `description`, the list and its text
// field alike: the field takes the focus when the list does, and the focus is what a reader speaks.
void NameList(QComboBox& list, const QString& name, const QString& description);

}  // namespace ui
