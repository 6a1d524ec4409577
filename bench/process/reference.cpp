// The yardstick for whole-process measurements: the least a Qt Widgets program of the same kind
// does. A 200 x 100 always-on-top window with a bar graph of 20 samples, repainted once a second; a
// tray icon whose 16 x 16 picture is redrawn each second while the window is minimised into the
// tray.
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <array>

namespace {

constexpr int kSamples = 20;

class ReferenceWindow : public QWidget {
  public:
    ReferenceWindow() {
        setWindowTitle(QStringLiteral("Reference"));
        setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
        resize(200, 100);
        tray_.setIcon(QIcon(Picture()));
        tray_.show();
        connect(&tray_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::DoubleClick) showNormal();
                });
        connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
        timer_.start(1000);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0x00, 0x80, 0x80));
        const double slot = width() / static_cast<double>(kSamples);
        for (int i = 0; i < kSamples; ++i) {
            const double v = samples_[static_cast<std::size_t>((newest_ + 1 + i) % kSamples)];
            const int top = static_cast<int>((1.0 - v) * height());
            p.fillRect(QRectF(i * slot, top, slot / 2, height() - top), Qt::black);
        }
    }

    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange && isMinimized()) hide();
    }

  private:
    void Tick() {
        newest_ = (newest_ + 1) % kSamples;
        samples_[static_cast<std::size_t>(newest_)] = QRandomGenerator::global()->bounded(1.0);
        if (isVisible()) {
            update();
        } else {
            tray_.setIcon(QIcon(Picture()));
        }
        tray_.setToolTip(QStringLiteral("%1").arg(samples_[static_cast<std::size_t>(newest_)]));
    }

    QPixmap Picture() const {
        QImage image(16, 16, QImage::Format_RGB888);
        image.fill(QColor(0x00, 0x80, 0x80));
        for (int j = 0; j < 8; ++j) {
            const double v = samples_[static_cast<std::size_t>((newest_ + 13 + j) % kSamples)];
            for (int y = static_cast<int>((1.0 - v) * 16); y < 16; ++y)
                image.setPixelColor(2 * j, y, Qt::black);
        }
        return QPixmap::fromImage(image.scaled(32, 32));
    }

    std::array<double, kSamples> samples_{};
    int newest_ = 0;
    QTimer timer_;
    QSystemTrayIcon tray_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ReferenceWindow window;
    window.show();
    return QApplication::exec();
}
