// Records the texts a dialog reports instead of opening boxes.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/vcl/message_box.h"

namespace testsupport {

struct MessageRecorder {
    QStringList texts;
    vcl::ShowMessageFn Fn() {
        return [this](const QString& text) { texts.push_back(text); };
    }
};

}  // namespace testsupport
