// Records the texts a dialog reports instead of opening boxes.
#pragma once

#include <QString>
#include <QStringList>

#include "dialogs/show_message.h"

namespace dialogs::testing {

struct MessageRecorder {
    QStringList texts;
    ShowMessageFn Fn() {
        return [this](const QString& text) { texts.push_back(text); };
    }
};

}  // namespace dialogs::testing
