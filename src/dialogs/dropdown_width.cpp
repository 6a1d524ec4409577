#include "dialogs/dropdown_width.h"

#include <QStringEncoder>

namespace dialogs {

int Cp932Length(const QString& text) {
    QStringEncoder encoder("CP932");
    if (!encoder.isValid()) return static_cast<int>(text.toLocal8Bit().size());
    const QByteArray bytes = encoder.encode(text);
    return static_cast<int>(bytes.size());
}

int LongestDropDownItem(const QStringList& items, int drop_down_count) {
    const int limit = std::min(drop_down_count, static_cast<int>(items.size()));
    int longest = -1;
    int longest_length = -1;
    for (int i = 0; i < limit; ++i) {
        const int length = Cp932Length(items[i]);
        if (length > longest_length) {
            longest = i;
            longest_length = length;
        }
    }
    return longest;
}

int DropDownWidth(const QStringList& items, int drop_down_count, const QFontMetrics& metrics) {
    const int longest = LongestDropDownItem(items, drop_down_count);
    return longest < 0 ? 0 : metrics.horizontalAdvance(items[longest]);
}

}  // namespace dialogs
