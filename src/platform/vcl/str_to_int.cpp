#include "platform/vcl/str_to_int.h"

#include <QInputDialog>

namespace vcl {

std::int32_t StrToIntDef(const QString& text, std::int32_t default_value) {
    QString t = text.trimmed();
    bool ok = false;
    qlonglong value = 0;
    // Decimal with an optional sign, or hexadecimal after "$" or "0x", as the VCL reads it.
    if (t.startsWith(QLatin1Char('$'))) {
        value = t.mid(1).toLongLong(&ok, 16);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        value = t.mid(2).toLongLong(&ok, 16);
    } else {
        value = t.toLongLong(&ok, 10);
    }
    if (!ok || value < INT32_MIN || value > INT32_MAX) return default_value;
    return static_cast<std::int32_t>(value);
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
    QInputDialog box;
    box.setObjectName(QStringLiteral("vesmo_input"));
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(value);
    box.setInputMode(QInputDialog::TextInput);
    if (box.exec() != QDialog::Accepted) return false;
    value = box.textValue();
    return true;
}

}  // namespace vcl
