#include "tray/tray_tip.h"

#include <QStringEncoder>

namespace tray {

namespace {

qsizetype EncodedLength(QStringEncoder& encoder, QStringView character) {
    if (!encoder.isValid()) return character.toUtf8().size();
    const QByteArray bytes = encoder.encode(character);
    return bytes.size();
}

}  // namespace

QString TrayTipText(const QString& text, int max_bytes) {
    QStringEncoder encoder("CP932");
    if (!encoder.isValid()) encoder = QStringEncoder("windows-31j");
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype width =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        const qsizetype bytes = EncodedLength(encoder, QStringView(text).mid(i, width));
        if (used + bytes > max_bytes) break;
        used += bytes;
        i += width;
    }
    return text.left(i);
}

}  // namespace tray
