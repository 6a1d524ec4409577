// A test folder and its files as Qt names them.
#pragma once

#include <QString>

#include "support/temp_dir.h"

namespace testsupport {

inline QString QtPath(const TempDir& folder) { return QString::fromStdString(folder.path()); }
inline QString QtPath(const TempDir& folder, const QString& name) {
    return QString::fromStdString(folder.File(name.toStdString()));
}

}  // namespace testsupport
