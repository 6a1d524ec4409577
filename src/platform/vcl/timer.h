// A timer with Enabled and Interval: enabling starts a full interval; changing the interval of a
// running timer restarts it, setting the same one leaves it alone.
#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>

namespace vcl {

class TTimer {
  public:
    TTimer();
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    std::uint32_t Interval() const { return interval_; }
    void SetInterval(std::uint32_t interval_ms);
    std::function<void()> OnTimer;
    QTimer& Qt() { return timer_; }

  private:
    void Restart();
    QTimer timer_;
    bool enabled_ = false;
    std::uint32_t interval_ = 1000;
};

}  // namespace vcl
