// A bar chart of the usage history: received and sent side by side for each day or period, a
// scale in the program's number style, and the values of the bar under the pointer as a hint.
#pragma once

#include <QColor>
#include <QRect>
#include <QWidget>
#include <vector>

#include "usage/history.h"

namespace dialogs {

// The full scale for the largest value: 1, 2 or 5 times a power of ten, 1000 bytes at least.
double ChartFullScale(std::uint64_t largest);

// Where the two bars of each entry stand in the plot: received first, then sent; bars of 0 bytes
// are empty, others at least 1 pixel high.
struct BarPair {
    QRect received;
    QRect sent;
};
std::vector<BarPair> BarPlaces(const std::vector<usage::DatedAmount>& entries, double full_scale,
                               const QRect& plot);

class UsageChart : public QWidget {
    Q_OBJECT
  public:
    enum class Kind { kDays, kPeriods };
    UsageChart(Kind kind, QColor received, QColor sent, QWidget* parent = nullptr);

    void SetEntries(std::vector<usage::DatedAmount> entries);
    // The plot area inside the widget, without the scale and the dates.
    QRect PlotRect() const;
    double FullScale() const;
    const std::vector<usage::DatedAmount>& Entries() const { return entries_; }
    // The hint for the entry under a point of the widget; empty where there is none.
    QString HintAt(const QPoint& at) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    Kind kind_;
    QColor received_, sent_;
    std::vector<usage::DatedAmount> entries_;
};

}  // namespace dialogs
