// The width of a drop-down list: wide enough for the longest of the items it shows at once.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace dialogs {

// How many items a drop-down list shows without scrolling.
inline constexpr int kDropDownCount = 8;

// The length of a text in code page 932 bytes: a full-width character counts 2.
int Cp932Length(const QString& text);

// The index of the longest item (in CP932 bytes) below both drop_down_count and the item count;
// the first of equal lengths wins. -1 when there is no item.
int LongestDropDownItem(const QStringList& items, int drop_down_count);

// The measured width of that item, 0 when there is none.
int DropDownWidth(const QStringList& items, int drop_down_count, const QFontMetrics& metrics);

}  // namespace dialogs
