// A small program for the real-display test: shows the tray icon with a known picture, and two
// windows kept off the taskbar; or checks a screenshot of the tray against that picture.
//
//   tray_display_probe show DIR      prints "TRAY n", "ICON x y w h", "MONO", "WINDOW_A id",
//                                    "WINDOW_A_RESHOWN", "WINDOW_B id", "WINDOW_B_CLEARED";
//                                    DIR/mono switches the icon to black and white, DIR/clear
//                                    takes window B's states away
//   tray_display_probe check PNG x y w h colour|mono
#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

#include "tray/crisp_icon.h"
#include "tray/skip_taskbar.h"
#include "tray/tray_icon.h"
#include "tray/tray_image.h"

namespace {

tray::TrayPicture KnownPicture(bool mono) {
    tray::TrayPictureInput in;
    in.history.history_pos = 7;
    in.history.sent[7] = 1000;  // left lamp lit
    in.color1 = 0x0000FF;       // red
    in.color2 = 0xFF0000;       // blue (right lamp unlit)
    in.button_face = 0x40C0A0;
    in.graph_mode = mono ? 0 : 4;
    in.mono = mono;
    in.rate_text = "12.3 kbps / 999 bps ";
    in.font_color = 0x2040FF;
    return tray::BuildTrayPicture(in);
}

void Say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int Check(const QStringList& args) {
    if (args.size() != 7) return 2;
    const QImage shot(args[1]);
    if (shot.isNull()) return 2;
    const QRect rect(args[2].toInt(), args[3].toInt(), args[4].toInt(), args[5].toInt());
    const QImage seen = shot.copy(rect).convertToFormat(QImage::Format_RGB32);
    const QImage want =
        tray::CrispScaled(tray::TrayPictureImage(KnownPicture(args[6] == "mono")), rect.size());
    // The padding around the picture shows the tray's own background.
    int wrong = 0;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            if (qAlpha(want.pixel(x, y)) != 0 && seen.pixel(x, y) != want.pixel(x, y)) ++wrong;
    Say(QStringLiteral("WRONG %1 of %2").arg(wrong).arg(want.width() * want.height()));
    return wrong == 0 ? 0 : 1;
}

int Show(QApplication& app, const QString& dir) {
    Say(QStringLiteral("TRAY %1").arg(QSystemTrayIcon::isSystemTrayAvailable() ? 1 : 0));
    tray::TrayIcon icon;
    icon.Add();
    icon.ShowPicture(KnownPicture(false));
    icon.SetTip(QStringLiteral("probe"));

    // Window A: kept off the taskbar from before its first mapping, and again when re-shown.
    QWidget window_a;
    window_a.setWindowTitle("probe A");
    window_a.resize(120, 80);
    tray::KeepOffTaskbar(&window_a);
    window_a.show();
    // Window B: told after it is mapped.
    QWidget window_b;
    window_b.setWindowTitle("probe B");
    window_b.resize(120, 80);
    window_b.move(300, 100);
    window_b.show();

    QTimer poll;
    bool icon_said = false, mono = false, cleared = false;
    int step = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ++step;
        const QRect where = icon.Native().geometry();
        if (!icon_said && where.width() > 0 && step > 5) {
            icon_said = true;
            Say(QStringLiteral("ICON %1 %2 %3 %4")
                    .arg(where.x())
                    .arg(where.y())
                    .arg(where.width())
                    .arg(where.height()));
        }
        if (!mono && QFileInfo::exists(dir + "/mono")) {
            mono = true;
            icon.ShowPicture(KnownPicture(true));
            QTimer::singleShot(500, [] { Say("MONO"); });
        }
        if (step == 10) {
            Say(QStringLiteral("WINDOW_A %1").arg(window_a.winId()));
            tray::SetSkipTaskbar(window_b.windowHandle());
            Say(QStringLiteral("WINDOW_B %1").arg(window_b.winId()));
            window_a.hide();
        }
        if (step == 15) window_a.show();
        if (step == 20) Say("WINDOW_A_RESHOWN");
        if (!cleared && step > 20 && QFileInfo::exists(dir + "/clear")) {
            cleared = true;
            tray::ClearSkipTaskbar(window_b.windowHandle());
            QTimer::singleShot(500, [] { Say("WINDOW_B_CLEARED"); });
        }
    });
    poll.start(100);
    QTimer::singleShot(60000, &app, &QApplication::quit);  // never outlive a broken test
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == "show") return Show(app, args[1]);
    if (!args.isEmpty() && args[0] == "check") return Check(args);
    std::fprintf(stderr, "usage: %s show DIR | check PNG x y w h colour|mono\n", argv[0]);
    return 2;
}
