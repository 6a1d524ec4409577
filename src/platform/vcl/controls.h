// The window's two controls: a right-aligned label that sizes itself to its caption, and a
// paint box whose painting is delegated to its owner. Both hand presses to the owner.
#pragma once

#include <QRegion>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <functional>

namespace vcl {

using MouseDownHandler = std::function<void(Qt::MouseButton)>;

// Draws its plain caption as QLabel does (QPainter::drawText, top right aligned) from one layout
// made when the caption or the font changes: a QLabel lays the text out again for its size and
// for each paint, and the rate text changes every tick. Its width only grows while the number
// of lines and the font stay.
class TLabel : public QWidget {
  public:
    explicit TLabel(QWidget* parent);
    void SetCaption(const QString& caption);  // sizes the label to the caption in its font
    const QString& Caption() const { return caption_; }
    MouseDownHandler OnMouseDown;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void LayOut();  // lays the caption out in the current font and resizes to it
    // Where a line starts so that it ends at the label's right edge.
    QPointF LineOrigin(const QTextLine& line) const;

    QString caption_;
    QTextLayout layout_;
    int kept_width_ = 0;  // the widest caption's since the lines or the font last changed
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
