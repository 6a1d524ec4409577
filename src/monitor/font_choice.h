// The rules behind the font chooser: which families it offers, how a font's size reads in
// points, and how a choice becomes a font without touching what the user left alone.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace monitor {

// The window's fonts are sized in pixels; the user and the settings file speak of points at the
// 96 pixels per inch the files were made with.
int PointsOf(const QFont& font);
void SetPoints(QFont& font, int points);  // a size below 1 leaves the font as it was

// A family as the program stores and offers it: without the " [foundry]" that the font database
// adds where foundries share a name.
QString StoredFamily(const QString& family);

// The families to choose from: the design names first (they exist only as substitutions), then
// the database's families as stored names, each once.
QStringList OfferedFamilies(const QStringList& database_families);

struct FontChoice {
    QString family;
    int points = 0;
    bool bold = false;
    bool italic = false;
    bool operator==(const FontChoice&) const = default;
};

FontChoice ChoiceOf(const QFont& font);

// `current` with what `chosen` changes: a part left as it was keeps the font's own value (its
// pixel size included), so a choice with no change gives `current` back.
QFont ApplyChoice(const QFont& current, const FontChoice& chosen);

}  // namespace monitor
