// The texts a list or a drop-down shows, in order, to compare with the expected rows at once.
#pragma once

#include <QComboBox>
#include <QListWidget>
#include <QStringList>

namespace testsupport {

inline QStringList Rows(const QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text());
    return rows;
}

inline QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i));
    return items;
}

}  // namespace testsupport
