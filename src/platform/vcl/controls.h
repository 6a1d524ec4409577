// The window's two controls: a right-aligned label that sizes itself to its caption, and a
// paint box whose painting is delegated to its owner. Both hand presses to the owner.
#pragma once

#include <QLabel>
#include <QRegion>
#include <QWidget>
#include <functional>

namespace vcl {

using MouseDownHandler = std::function<void(Qt::MouseButton)>;

class TLabel : public QLabel {
  public:
    explicit TLabel(QWidget* parent);
    void SetCaption(const QString& caption);  // resizes the label to the caption in its font
    QString Caption() const { return text(); }
    MouseDownHandler OnMouseDown;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
};

class TPaintBox : public QWidget {
  public:
    explicit TPaintBox(QWidget* parent);
    std::function<void(QPainter&)> OnPaint;
    MouseDownHandler OnMouseDown;
    // While OnPaint runs: the part of the box being repainted.
    const QRegion& PaintRegion() const { return paint_region_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QRegion paint_region_;
};

}  // namespace vcl
