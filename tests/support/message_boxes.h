// The message boxes open now, for a test that checks what was reported without answering them.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>

namespace testsupport {

// Texts of the visible message boxes, in the order Qt lists its windows.
inline QStringList OpenMessages() {
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            texts << box->text();
    return texts;
}

// Closes every visible message box; gives how many there were.
inline int CloseMessages() {
    int closed = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
            box->done(0);
            ++closed;
        }
    QApplication::processEvents();
    return closed;
}

}  // namespace testsupport
