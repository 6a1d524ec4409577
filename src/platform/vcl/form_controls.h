// The few VCL-like controls the dialogs are drawn with, placed at fixed design positions.
#pragma once

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QRect>
#include <QString>
#include <string_view>

namespace vcl {

// Names a control and puts it at its design rectangle (in its design font, when given).
template <typename Widget>
Widget* Place(Widget* widget, const char* name, const QRect& rect, const QFont* font = nullptr) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(rect);
    if (font != nullptr) widget->setFont(*font);
    return widget;
}
template <typename Widget>
Widget* Place(Widget* widget, const char* name, const QRect& rect, const QFont& font) {
    return Place(widget, name, rect, &font);
}

// A font of the design: its family and its character height in pixels.
QFont DesignFont(std::string_view family, int pixel_height);

// A static text with a sunken border; shows its text as plain text, never as markup.
QLabel* MakeStaticText(QWidget* parent, const char* name, const QString& text, const QRect& rect,
                       const QFont& font, Qt::Alignment alignment);

// A caption that sizes itself to its text, at its design position.
QLabel* MakeCaption(QWidget* parent, const char* name, const QString& text, QPoint at,
                    const QFont& font, Qt::Alignment alignment);

// The horizontal line that separates groups of fields.
QFrame* MakeBevel(QWidget* parent, QPoint at, int width);

// Widens a static text to the right, where its font needs it, so that `widest` shows whole.
void WidenToShow(QLabel* field, const QString& widest);
// Makes the field as high as `tallest` (its lines, with their descenders) needs, never reaching
// down past `bottom_limit`, the top of what lies below it.
void HeightenToShow(QLabel* field, const QString& tallest, int bottom_limit);

// Moves a field to the right of its caption where the caption's font makes the caption run into
// it. A field that ends at a common right edge keeps that edge and narrows; any other keeps its
// width.
enum class RightEdge { kKept, kMoves };
void KeepClearOfCaption(const QWidget* caption, QWidget* field, RightEdge right_edge);

// Moves a top-level window so that a frame of outer_size lies at the centre of its screen, and
// centres it again on its real frame once the window manager has framed it.
void CentreOnScreen(QWidget* window, QSize outer_size);

// A combo box that reports its drop-down before the list opens, and whose list is as wide as
// it is told (never narrower than the box itself).
class DropDownComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit DropDownComboBox(QWidget* parent = nullptr);

    void setDroppedWidth(int width) { dropped_width_ = width; }

    void showPopup() override;

  signals:
    void dropDown();

  private:
    int dropped_width_ = 0;
};

}  // namespace vcl
