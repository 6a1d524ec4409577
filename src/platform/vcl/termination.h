// Ending without the exit command: SIGTERM, SIGINT and SIGHUP end the program the way its exit
// command does (settings written) instead of killing it mid-run, and an end through exit() that
// skips every window's close (Qt's answer to a broken display connection) still runs one last
// function.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace vcl {

class TerminationSignals : public QObject {
  public:
    // Only one may exist at a time; on_signal runs once, on the event loop's thread. Further
    // signals that come with the first or while on_signal runs join it; one that comes when
    // on_signal has run for two seconds (or the loop has not taken the first for two seconds)
    // ends the program at once, as if nothing handled it, so an end that hangs cannot hold up a
    // logout.
    explicit TerminationSignals(std::function<void()> on_signal);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

  private:
    std::function<void()> on_signal_;
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

// While one exists, a call of exit() anywhere in the process runs on_exit first, on the thread
// that called exit(). Leaving main() normally destroys it first, so on_exit does not run then.
// Only one may exist at a time.
class ExitWithoutClose {
  public:
    explicit ExitWithoutClose(std::function<void()> on_exit);
    ~ExitWithoutClose();
    ExitWithoutClose(const ExitWithoutClose&) = delete;
    ExitWithoutClose& operator=(const ExitWithoutClose&) = delete;
};

}  // namespace vcl
