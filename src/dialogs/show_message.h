// How a dialog reports a failure: one modal box with a fixed text. Tests pass their own function
// to record the texts instead of answering boxes.
#pragma once

#include <QString>
#include <functional>

namespace dialogs {

using ShowMessageFn = std::function<void(const QString& text)>;

// A modal box with the text and one OK button, titled with the application's name.
void ShowMessageBox(const QString& text);

}  // namespace dialogs
