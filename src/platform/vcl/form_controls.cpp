#include "platform/vcl/form_controls.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace vcl {

QFont DesignFont(std::string_view family, int pixel_height) {
    QFont font(QString::fromUtf8(family));
    font.setPixelSize(pixel_height);
    return font;
}

QLabel* MakeStaticText(QWidget* parent, const char* name, const QString& text, const QRect& rect,
                       const QFont& font, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setLineWidth(1);
    label->setFont(font);
    label->setAlignment(alignment);
    label->setText(text);
    label->setGeometry(rect);
    return label;
}

QLabel* MakeCaption(QWidget* parent, const char* name, const QString& text, QPoint at,
                    const QFont& font, Qt::Alignment alignment) {
    QLabel* label = MakeStaticText(parent, name, text, QRect(at, QSize(1, 1)), font, alignment);
    label->adjustSize();
    label->move(at);
    return label;
}

void WidenToShow(QLabel* field, const QString& widest) {
    // The text's advance inside the frame, and a pixel each side for glyphs that overhang it.
    const int needed = field->fontMetrics().horizontalAdvance(widest) + 2 * field->frameWidth() + 2;
    if (needed > field->width()) field->resize(needed, field->height());
}

void HeightenToShow(QLabel* field, const QString& tallest, int bottom_limit) {
    const QRect text = field->fontMetrics().boundingRect(QRect(0, 0, field->width(), 1 << 16),
                                                         Qt::AlignLeft | Qt::AlignTop, tallest);
    const int needed = text.height() + 2 * field->frameWidth();
    const int room = bottom_limit - field->y();
    if (needed > field->height()) field->resize(field->width(), std::min(needed, room));
}

void KeepClearOfCaption(const QWidget* caption, QWidget* field, RightEdge right_edge) {
    constexpr int kGap = 2;
    const int left = caption->geometry().right() + 1 + kGap;
    const QRect design = field->geometry();
    if (left <= design.left()) return;
    const int width = right_edge == RightEdge::kKept ? design.right() + 1 - left : design.width();
    field->setGeometry(left, design.top(), width, design.height());
}

QFrame* MakeBevel(QWidget* parent, QPoint at, int width) {
    auto* line = new QFrame(parent);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    line->setGeometry(at.x(), at.y(), width, 2);
    return line;
}

namespace {

void MoveFrameToCentre(QWidget* window, QSize outer_size) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->geometry();
    // move() places the frame of a top-level window.
    window->move(area.x() + (area.width() - outer_size.width()) / 2,
                 area.y() + (area.height() - outer_size.height()) / 2);
}

// Until the window manager has framed a window, Qt knows only its client size, and a frame
// added later (the title bar) would push it below the centre: centred again as its frame
// becomes known, once, before the user could have moved it.
class CentreWhenFramed : public QObject {
  public:
    explicit CentreWhenFramed(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize) return false;
        if (!window_->isVisible()) return false;
        const QRect frame = window_->frameGeometry();
        if (frame == window_->geometry()) return false;  // no frame yet (or none at all)
        window_->removeEventFilter(this);
        MoveFrameToCentre(window_, frame.size());
        deleteLater();
        return false;
    }

  private:
    QWidget* window_;
};

}  // namespace

void CentreOnScreen(QWidget* window, QSize outer_size) {
    MoveFrameToCentre(window, outer_size);
    new CentreWhenFramed(window);
}

DropDownComboBox::DropDownComboBox(QWidget* parent) : QComboBox(parent) {
    // A list under the box, as wide as the dropped width and maxVisibleItems rows high; the
    // style's pop-up menu would take the widest of all items and show every row.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
}

void DropDownComboBox::showPopup() {
    emit dropDown();
    view()->setMinimumWidth(dropped_width_);
    QComboBox::showPopup();
}

}  // namespace vcl
