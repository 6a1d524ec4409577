#include "monitor/translations.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace monitor {

bool LoadJapaneseTranslations(QCoreApplication& app) {
    // Owned by the application, so it lives as long as the dialogs that use it.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace monitor
