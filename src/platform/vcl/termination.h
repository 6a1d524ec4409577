// SIGTERM, SIGINT and SIGHUP end the program the way its exit command does (settings written),
// instead of killing it mid-run: the signal only writes a byte, the event loop does the rest.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace vcl {

class TerminationSignals : public QObject {
  public:
    // Only one may exist at a time; on_signal runs on the event loop's thread.
    explicit TerminationSignals(std::function<void()> on_signal);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

  private:
    std::function<void()> on_signal_;
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vcl
