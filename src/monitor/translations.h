// Qt's own dialog texts (colour and font choosers, input boxes) in the program's language.
#pragma once

#include <QCoreApplication>

namespace monitor {

// Installs Qt's Japanese translation from the Qt installation; false when it is not there, and
// the dialogs then speak English.
bool LoadJapaneseTranslations(QCoreApplication& app);

}  // namespace monitor
