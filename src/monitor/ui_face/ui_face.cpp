#include "monitor/ui_face/ui_face.h"

#include <fontconfig/fontconfig.h>

#include <QByteArray>
#include <QFontDatabase>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "monitor/ui_face/face_cut.h"

namespace monitor::ui_face {
namespace {

constexpr char32_t kProgramCharacters[] = {
#include "ui_characters.inc"
};

// FreeType's light hinter, which Qt uses by default, measures a face's ideographs and kana from
// these sample characters (the tops and bottoms of its alignment zones, and its standard stem
// widths). The cut keeps them so that it is measured, and so hinted, like the whole face.
constexpr char kHinterSamples[] =
    "他们你來們到和地对對就席我时時會来為能舰說说这這齊军同已愿既星是景民照现現理用置要軍那配里開雷"
    "露面顾"
    "个为人以個大有主些因它想意生當看着者自著裡过还进進過道還田囗";

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

struct FaceFile {
    QByteArray path;
    int index = 0;
};

// The file fontconfig draws `family` from, when the match is that family and not a stand-in.
std::optional<FaceFile> FaceFileOf(const QString& family) {
    Pattern pattern(FcPatternCreate());
    if (!pattern) return std::nullopt;
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(name.constData()));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match) return std::nullopt;
    bool same_family = false;
    FcChar8* value = nullptr;
    for (int n = 0; FcPatternGetString(match.get(), FC_FAMILY, n, &value) == FcResultMatch; ++n)
        same_family = same_family || name == reinterpret_cast<const char*>(value);
    FcChar8* file = nullptr;
    int index = 0;
    if (!same_family || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    return FaceFile{QByteArray(reinterpret_cast<const char*>(file)), index};
}

}  // namespace

std::span<const char32_t> ProgramCharacters() { return kProgramCharacters; }

std::optional<QString> RegisterCutFace(const QString& family) {
    const auto face = FaceFileOf(family);
    if (!face || face->index != 0) return std::nullopt;  // a face inside a collection is not cut
    std::vector<char32_t> characters;
    for (char32_t c = 0x20; c < 0x7F; ++c) characters.push_back(c);
    characters.insert(characters.end(), std::begin(kProgramCharacters),
                      std::end(kProgramCharacters));
    for (char32_t c : QString::fromUtf8(kHinterSamples).toUcs4()) characters.push_back(c);
    const auto cut = CutFaceFile(face->path.constData(), {characters, kCutFamily});
    if (!cut) return std::nullopt;
    const int id = QFontDatabase::addApplicationFontFromData(QByteArray(
        reinterpret_cast<const char*>(cut->data()), static_cast<qsizetype>(cut->size())));
    if (id < 0) return std::nullopt;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.contains(QLatin1String(kCutFamily))) {
        QFontDatabase::removeApplicationFont(id);
        return std::nullopt;
    }
    return QString::fromLatin1(kCutFamily);
}

}  // namespace monitor::ui_face
