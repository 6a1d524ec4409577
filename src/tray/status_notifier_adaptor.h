// The org.kde.StatusNotifierItem interface of the program's item, as QtDBus exports it.
#pragma once

#include <QByteArray>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QList>
#include <QMetaType>
#include <QString>

namespace tray {

class StatusNotifierItem;

// One picture of IconPixmap: width, height and ARGB32 pixels in network byte order, (iiay).
struct SniPixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};
using SniPixmapList = QList<SniPixmap>;

// ToolTip: icon name, pictures, title, description, (sa(iiay)ss).
struct SniToolTip {
    QString icon_name;
    SniPixmapList pixmaps;
    QString title;
    QString description;
};

QDBusArgument& operator<<(QDBusArgument& out, const SniPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& in, SniPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& out, const SniToolTip& tip);
const QDBusArgument& operator>>(const QDBusArgument& in, SniToolTip& tip);

// The 16 px picture, and the same centred in the 22 px slot most panels give an item; nothing
// larger, as several hosts shrink the largest picture to their slot.
SniPixmapList SniPixmapsFor(const QImage& image);

class StatusNotifierItemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ Category)
    Q_PROPERTY(QString Id READ Id)
    Q_PROPERTY(QString Title READ Title)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(int WindowId READ WindowId)
    Q_PROPERTY(QString IconName READ IconName)
    Q_PROPERTY(tray::SniPixmapList IconPixmap READ IconPixmap)
    Q_PROPERTY(QString OverlayIconName READ IconName)
    Q_PROPERTY(tray::SniPixmapList OverlayIconPixmap READ NoPixmaps)
    Q_PROPERTY(QString AttentionIconName READ IconName)
    Q_PROPERTY(tray::SniPixmapList AttentionIconPixmap READ NoPixmaps)
    Q_PROPERTY(tray::SniToolTip ToolTip READ ToolTip)
    // Read by the AppIndicator extension at every NewIcon (it logs an error where they are
    // missing) and handed to screen readers.
    Q_PROPERTY(QString IconAccessibleDesc READ AccessibleDescription)
    Q_PROPERTY(QString AttentionAccessibleDesc READ AccessibleDescription)
    Q_PROPERTY(bool ItemIsMenu READ ItemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ Menu)

  public:
    explicit StatusNotifierItemAdaptor(StatusNotifierItem* item);

    QString Category() const { return QStringLiteral("ApplicationStatus"); }
    QString Id() const { return QStringLiteral("vesmo"); }
    QString Title() const { return QStringLiteral("Vesmo"); }
    QString Status() const { return QStringLiteral("Active"); }
    int WindowId() const { return 0; }
    QString IconName() const { return {}; }
    SniPixmapList IconPixmap() const;
    SniPixmapList NoPixmaps() const { return {}; }
    SniToolTip ToolTip() const;
    QString AccessibleDescription() const;
    // A click is Activate, not the menu: the menu comes with ContextMenu.
    bool ItemIsMenu() const { return false; }
    QDBusObjectPath Menu() const;

  public slots:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);

  signals:
    void NewIcon();
    void NewToolTip();
    void NewStatus(const QString& status);
    void NewTitle();

  private:
    StatusNotifierItem* item_;
};

}  // namespace tray

Q_DECLARE_METATYPE(tray::SniPixmap)
Q_DECLARE_METATYPE(tray::SniToolTip)
