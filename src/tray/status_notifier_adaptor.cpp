#include "tray/status_notifier_adaptor.h"

#include <QtEndian>

#include "tray/crisp_icon.h"
#include "tray/status_notifier_item.h"

namespace tray {

QDBusArgument& operator<<(QDBusArgument& out, const SniPixmap& pixmap) {
    out.beginStructure();
    out << pixmap.width << pixmap.height << pixmap.argb;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, SniPixmap& pixmap) {
    in.beginStructure();
    in >> pixmap.width >> pixmap.height >> pixmap.argb;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const SniToolTip& tip) {
    out.beginStructure();
    out << tip.icon_name << tip.pixmaps << tip.title << tip.description;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, SniToolTip& tip) {
    in.beginStructure();
    in >> tip.icon_name >> tip.pixmaps >> tip.title >> tip.description;
    in.endStructure();
    return in;
}

SniPixmapList SniPixmapsFor(const QImage& image) {
    SniPixmapList list;
    if (image.isNull()) return list;
    // waybar and xfce4-panel take the largest picture and shrink it to their 22 px slot, which
    // blurs any larger one; GNOME takes the 16 px picture and Plasma the one of its slot.
    for (int size : {16, 22}) {
        const QImage scaled =
            CrispScaled(image, QSize(size, size)).convertToFormat(QImage::Format_ARGB32);
        SniPixmap pixmap{size, size, QByteArray()};
        pixmap.argb.resize(size * size * 4);
        auto* out = reinterpret_cast<uchar*>(pixmap.argb.data());
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x, out += 4) qToBigEndian<quint32>(scaled.pixel(x, y), out);
        list.push_back(pixmap);
    }
    return list;
}

StatusNotifierItemAdaptor::StatusNotifierItemAdaptor(StatusNotifierItem* item)
    : QDBusAbstractAdaptor(item), item_(item) {}

SniPixmapList StatusNotifierItemAdaptor::IconPixmap() const {
    return SniPixmapsFor(item_->Image());
}

SniToolTip StatusNotifierItemAdaptor::ToolTip() const {
    SniToolTip tip;
    tip.title = item_->ToolTip();
    return tip;
}

QString StatusNotifierItemAdaptor::AccessibleDescription() const {
    // The byte totals of the tip; the program's name until the first tick fills it.
    return item_->ToolTip().isEmpty() ? Title() : item_->ToolTip();
}

QDBusObjectPath StatusNotifierItemAdaptor::Menu() const { return item_->MenuPath(); }

void StatusNotifierItemAdaptor::Activate(int x, int y) { emit item_->Activated(QPoint(x, y)); }

void StatusNotifierItemAdaptor::SecondaryActivate(int, int) {
    // A middle click: nothing, as on every other tray.
}

void StatusNotifierItemAdaptor::ContextMenu(int x, int y) {
    emit item_->ContextMenuRequested(QPoint(x, y));
}

void StatusNotifierItemAdaptor::Scroll(int, const QString&) {}

}  // namespace tray
