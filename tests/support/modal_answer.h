// Answers the next modal window once it is open, as a user would, while the code under test waits
// in its nested event loop; gives up after about five seconds, so a command that opens nothing
// cannot hang the test.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

namespace testsupport {

class ModalAnswer {
  public:
    explicit ModalAnswer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                timer_.stop();
                answered_ = true;
                answer_(modal);
            } else if (++polls_ > 500) {
                timer_.stop();
            }
        });
        timer_.start();
    }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    bool Answered() const { return answered_; }

  private:
    std::function<void(QWidget*)> answer_;
    QTimer timer_;
    int polls_ = 0;
    bool answered_ = false;
};

}  // namespace testsupport
