#include "dialogs/show_message.h"

#include <QApplication>
#include <QMessageBox>

namespace dialogs {

void ShowMessageBox(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace dialogs
