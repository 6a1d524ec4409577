#include "tray/crisp_icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace tray {

namespace {

class CrispIconEngine final : public QIconEngine {
  public:
    explicit CrispIconEngine(QImage image) : image_(std::move(image)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        if (image_.isNull() || rect.isEmpty()) return;
        // Scale to the device's own pixels so the painter draws 1:1 and blends nothing.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QImage scaled = CrispScaled(image_, (QSizeF(rect.size()) * ratio).toSize());
        scaled.setDevicePixelRatio(ratio);
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->drawImage(rect.topLeft(), scaled);
        painter->restore();
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
        return QPixmap::fromImage(CrispScaled(image_, size));
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override {
        return pixmap(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        // Whole multiples of 16 are the sharpest; 22 and 24 are the common tray slots.
        return {QSize(16, 16), QSize(22, 22), QSize(24, 24),  QSize(32, 32),
                QSize(48, 48), QSize(64, 64), QSize(128, 128)};
    }

    QString key() const override { return QStringLiteral("vesmo-crisp"); }
    QIconEngine* clone() const override { return new CrispIconEngine(image_); }
    bool isNull() override { return image_.isNull(); }

  private:
    QImage image_;
};

}  // namespace

QImage ScaleNearest(const QImage& image, QSize size) {
    if (image.isNull() || size.isEmpty()) return {};
    if (image.size() == size) return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage CrispScaled(const QImage& image, QSize size) {
    if (image.isNull() || size.isEmpty()) return {};
    const int factor = std::min(size.width() / image.width(), size.height() / image.height());
    if (factor < 1) return ScaleNearest(image, size);
    if (image.size() == size) return image;
    QImage canvas(size, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    const int left = (size.width() - image.width() * factor) / 2;
    const int top = (size.height() - image.height() * factor) / 2;
    for (int y = 0; y < image.height() * factor; ++y)
        for (int x = 0; x < image.width() * factor; ++x)
            canvas.setPixel(left + x, top + y, source.pixel(x / factor, y / factor));
    return canvas;
}

QIcon CrispIcon(const QImage& image) { return QIcon(new CrispIconEngine(image)); }

}  // namespace tray
