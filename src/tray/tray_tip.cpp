#include "tray/tray_tip.h"

namespace tray {

namespace {

// Bytes of one character in code page 932: ASCII and the half-width katakana take one, every
// other character two (characters outside the code page are counted as two as well, so the cut
// never lets a text grow past the limit). Counted by rule: a codec would load ICU's converter
// tables into the program for the sake of one tip.
qsizetype Cp932Bytes(char32_t c) {
    if (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F)) return 1;
    return 2;
}

}  // namespace

QString TrayTipText(const QString& text, int max_bytes) {
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const char32_t c =
            pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        const qsizetype bytes = Cp932Bytes(c);
        if (used + bytes > max_bytes) break;
        used += bytes;
        i += pair ? 2 : 1;
    }
    return text.left(i);
}

}  // namespace tray
