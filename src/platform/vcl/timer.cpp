#include "platform/vcl/timer.h"

#include <limits>

namespace vcl {

TTimer::TTimer() {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (OnTimer) OnTimer();
    });
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Restart();
}

void TTimer::SetInterval(std::uint32_t interval_ms) {
    if (interval_ms == interval_) return;
    interval_ = interval_ms;
    Restart();
}

void TTimer::Restart() {
    // An interval of 0 never fires, as a stopped timer.
    if (!enabled_ || interval_ == 0) {
        timer_.stop();
        return;
    }
    const auto max = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    timer_.start(static_cast<int>(interval_ > max ? max : interval_));
}

}  // namespace vcl
