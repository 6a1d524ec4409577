#include "dialogs/usage_chart.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "sampling/format.h"

namespace dialogs {

namespace {

constexpr int kScaleWidth = 44;  // room for "500M" and the unit
constexpr int kDateHeight = 16;
constexpr int kTop = 16;  // the unit and the legend

QString Bytes(std::uint64_t bytes) {
    return QString::fromStdString(sampling::FormatAmount(static_cast<double>(bytes))) +
           QStringLiteral("Byte");
}

QString ScaleText(double value) {
    return QString::fromStdString(sampling::FormatScaleLabel(value)).trimmed();
}

QString ShortDate(usage::Date d) {
    return QStringLiteral("%1/%2").arg(static_cast<unsigned>(d.month())).arg(static_cast<unsigned>(d.day()));
}

}  // namespace

double ChartFullScale(std::uint64_t largest) {
    double full = 1000;
    for (int i = 0; full < static_cast<double>(largest) && i < 60; ++i) {
        const double decade = std::pow(10.0, std::floor(std::log10(full) + 1e-9));
        const double step = full / decade;  // 1, 2 or 5
        full = step < 1.5 ? 2 * decade : step < 3.5 ? 5 * decade : 10 * decade;
    }
    return full;
}

std::vector<BarPair> BarPlaces(const std::vector<usage::DatedAmount>& entries, double full_scale,
                               const QRect& plot) {
    std::vector<BarPair> places;
    if (entries.empty() || plot.width() <= 0) return places;
    const double slot = static_cast<double>(plot.width()) / static_cast<double>(entries.size());
    const auto bar = [&](std::size_t i, int half, std::uint64_t value) {
        const int left = plot.left() + static_cast<int>(slot * static_cast<double>(i));
        const int right = plot.left() + static_cast<int>(slot * static_cast<double>(i + 1));
        const int gap = std::max(1, (right - left) / 8);
        const int width = std::max(1, (right - left - 2 * gap) / 2);
        if (value == 0) return QRect();
        const int height = std::clamp(
            static_cast<int>(std::lround(static_cast<double>(value) / full_scale * plot.height())), 1,
            plot.height());
        return QRect(left + gap + half * width, plot.bottom() + 1 - height, width, height);
    };
    for (std::size_t i = 0; i < entries.size(); ++i)
        places.push_back({bar(i, 0, entries[i].amount.received), bar(i, 1, entries[i].amount.sent)});
    return places;
}

UsageChart::UsageChart(Kind kind, QColor received, QColor sent, QWidget* parent)
    : QWidget(parent), kind_(kind), received_(received), sent_(sent) {
    setMouseTracking(true);
    setMinimumSize(480, 140);
}

void UsageChart::SetEntries(std::vector<usage::DatedAmount> entries) {
    entries_ = std::move(entries);
    update();
}

QRect UsageChart::PlotRect() const {
    return QRect(kScaleWidth, kTop, std::max(1, width() - kScaleWidth - 4),
                 std::max(1, height() - kTop - kDateHeight));
}

double UsageChart::FullScale() const {
    std::uint64_t largest = 0;
    for (const usage::DatedAmount& e : entries_)
        largest = std::max({largest, e.amount.received, e.amount.sent});
    return ChartFullScale(largest);
}

QString UsageChart::HintAt(const QPoint& at) const {
    const QRect plot = PlotRect();
    if (entries_.empty() || at.x() < plot.left() || at.x() > plot.right()) return {};
    const std::size_t i = std::min(
        entries_.size() - 1,
        static_cast<std::size_t>((at.x() - plot.left()) * static_cast<double>(entries_.size()) / plot.width()));
    const usage::DatedAmount& e = entries_[i];
    const QString when = QString::fromStdString(usage::DateText(e.date)) +
                         (kind_ == Kind::kPeriods ? QStringLiteral(" からの期間") : QString());
    return QStringLiteral("%1\n受信 %2\n送信 %3").arg(when, Bytes(e.amount.received), Bytes(e.amount.sent));
}

void UsageChart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QRect plot = PlotRect();
    const double full = FullScale();
    const QColor text = palette().text().color();
    QColor grid = text;
    grid.setAlpha(60);
    // The scale: 0, half and full, in the program's number style, the unit above.
    p.setPen(text);
    p.drawText(QRect(0, 0, kScaleWidth - 4, kTop), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Byte"));
    for (int k = 0; k <= 2; ++k) {
        const int y = plot.bottom() - (plot.height() - 1) * k / 2;
        p.setPen(grid);
        p.drawLine(plot.left(), y, plot.right(), y);
        p.setPen(text);
        p.drawText(QRect(0, y - 8, kScaleWidth - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                   k == 0 ? QStringLiteral("0") : ScaleText(full * k / 2));
    }
    // The legend.
    const int legend = plot.right() - 110;
    p.fillRect(legend, 4, 10, 10, received_);
    p.drawText(legend + 14, 0, 40, kTop, Qt::AlignVCenter, QStringLiteral("受信"));
    p.fillRect(legend + 56, 4, 10, 10, sent_);
    p.drawText(legend + 70, 0, 40, kTop, Qt::AlignVCenter, QStringLiteral("送信"));
    const std::vector<BarPair> bars = BarPlaces(entries_, full, plot);
    for (const BarPair& b : bars) {
        if (!b.received.isNull()) p.fillRect(b.received, received_);
        if (!b.sent.isNull()) p.fillRect(b.sent, sent_);
    }
    // Dates under the bars: every week's first day, or every period.
    p.setPen(text);
    const double slot =
        static_cast<double>(plot.width()) / static_cast<double>(std::max<std::size_t>(1, entries_.size()));
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (kind_ == Kind::kDays && (entries_.size() - 1 - i) % 7 != 0) continue;
        const int centre = plot.left() + static_cast<int>(slot * (static_cast<double>(i) + 0.5));
        // Kept inside the widget: today's date stands under the last bar, at the right edge.
        const int left = std::clamp(centre - 30, 0, std::max(0, width() - 60));
        p.drawText(QRect(left, plot.bottom() + 2, 60, kDateHeight - 2), Qt::AlignCenter,
                   ShortDate(entries_[i].date));
    }
}

void UsageChart::mouseMoveEvent(QMouseEvent* event) {
    const QString hint = HintAt(event->position().toPoint());
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), hint, this);
}

}  // namespace dialogs
