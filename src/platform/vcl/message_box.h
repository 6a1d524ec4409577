// Message boxes: ShowMessage waits for the user; MessageGate shows without waiting and keeps at
// most one box open, dropping what arrives meanwhile, so repeated failures cannot pile up boxes.
#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

namespace vcl {

// A modal box with the text and one OK button, titled with the application's name.
void ShowMessage(const QString& text);

// How a form reports a failure; tests pass their own to record the texts instead of answering
// boxes.
using ShowMessageFn = std::function<void(const QString& text)>;

class MessageGate {
  public:
    MessageGate() = default;
    ~MessageGate();
    MessageGate(const MessageGate&) = delete;
    MessageGate& operator=(const MessageGate&) = delete;

    // Returns false when the text was dropped because a box is still open.
    bool Show(const QString& text);
    // Shows the text once the open box (if any) is closed: for start-up, where every message
    // counts.
    void Queue(const QString& text);
    bool IsOpen() const { return !box_.isNull(); }

  private:
    void Open(const QString& text);
    QPointer<QMessageBox> box_;
    QStringList pending_;
};

}  // namespace vcl
