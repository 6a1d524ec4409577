#include "monitor/font_choice.h"

#include <QRegularExpression>
#include <cstdint>

#include "base/design_fonts.h"

namespace monitor {
namespace {

constexpr int kPixelsPerInch = 96;
constexpr int kPointsPerInch = 72;

int RoundedScale(int value, int numerator, int denominator) {
    return static_cast<int>((static_cast<std::int64_t>(value) * numerator * 2 + denominator) /
                            (2 * denominator));
}

}  // namespace

int PointsOf(const QFont& font) {
    if (font.pointSize() > 0) return font.pointSize();
    return RoundedScale(font.pixelSize(), kPointsPerInch, kPixelsPerInch);
}

void SetPoints(QFont& font, int points) {
    if (points <= 0) return;  // Qt refuses such sizes
    font.setPixelSize(RoundedScale(points, kPixelsPerInch, kPointsPerInch));
}

QString StoredFamily(const QString& family) {
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\[\\]]*\\]$"));
    QString name = family;
    name.remove(foundry);
    return name;
}

QStringList OfferedFamilies(const QStringList& database_families) {
    QStringList offered{QString::fromUtf8(base::kPGothic), QString::fromUtf8(base::kGothic)};
    for (const QString& family : database_families) {
        const QString name = StoredFamily(family);
        if (!name.isEmpty() && !offered.contains(name)) offered << name;
    }
    return offered;
}

FontChoice ChoiceOf(const QFont& font) {
    return {StoredFamily(font.family()), PointsOf(font), font.bold(), font.italic()};
}

QFont ApplyChoice(const QFont& current, const FontChoice& chosen) {
    const FontChoice was = ChoiceOf(current);
    QFont font = current;
    if (chosen.family != was.family && !chosen.family.isEmpty()) font.setFamily(chosen.family);
    if (chosen.points != was.points) SetPoints(font, chosen.points);
    if (chosen.bold != was.bold) font.setBold(chosen.bold);
    if (chosen.italic != was.italic) font.setItalic(chosen.italic);
    return font;
}

}  // namespace monitor
