// The hand-over of the tray picture to Qt, run on the offscreen platform.
#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <vector>

#include "support/qt_path.h"
#include "tray/crisp_icon.h"
#include "tray/skip_taskbar.h"
#include "tray/tray_icon.h"
#include "tray/tray_image.h"
#include "tray/tray_tip.h"

Q_DECLARE_METATYPE(QSystemTrayIcon::ActivationReason)

namespace {

// Every pixel a colour of its own that names its position, so any blending shows.
QImage NoisyPicture() {
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) image.setPixel(x, y, qRgb(x * 16 + 5, y * 16 + 9, 77));
    return image;
}

tray::TrayPicture SignalPicture(double sent_newest) {
    tray::TrayPictureInput in;
    in.graph_mode = 4;
    in.history.sent[0] = sent_newest;
    return tray::BuildTrayPicture(in);
}

// The picture enlarged by the largest whole factor k that fits, each source pixel a k x k block
// of its own colour, centred; every pixel around it is `padding`.
void VerifyCentredBlocks(const QImage& source, const QImage& scaled, QRgb padding) {
    QVERIFY(!scaled.isNull());
    const int k = std::min(scaled.width() / source.width(), scaled.height() / source.height());
    QVERIFY(k >= 1);
    const int left = (scaled.width() - source.width() * k) / 2;
    const int top = (scaled.height() - source.height() * k) / 2;
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x) {
            const int sx = x - left, sy = y - top;
            const bool inside =
                sx >= 0 && sy >= 0 && sx < source.width() * k && sy < source.height() * k;
            const QRgb want = inside ? source.pixel(sx / k, sy / k) : padding;
            if (scaled.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 of %3x%4 is %5, not %6")
                                     .arg(x)
                                     .arg(y)
                                     .arg(scaled.width())
                                     .arg(scaled.height())
                                     .arg(scaled.pixel(x, y), 8, 16)
                                     .arg(want, 8, 16)));
        }
}

// A whole multiple: every source pixel becomes a k x k block of its own colour.
void VerifyBlocks(const QImage& source, const QImage& scaled) {
    QVERIFY(scaled.width() % source.width() == 0);
    const int k = scaled.width() / source.width();
    QCOMPARE(scaled.size(), source.size() * k);
    for (int y = 0; y < scaled.height(); ++y)
        for (int x = 0; x < scaled.width(); ++x)
            if (scaled.pixel(x, y) != source.pixel(x / k, y / k))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
}

}  // namespace

class TrayHandOverTest : public QObject {
    Q_OBJECT

  private slots:
    void colourImageFollowsTheBlueGreenRedBytes() {
        tray::TrayPixels pixels{};
        tray::FillTrayPixels(pixels, 0x808000);
        tray::PutTrayPixel(pixels, 3, 9, 0x0000FF);  // red
        const QImage image = tray::TrayColorImage(pixels);
        QCOMPARE(image.size(), QSize(16, 16));
        QCOMPARE(image.pixel(3, 9), qRgb(255, 0, 0));
        QCOMPARE(image.pixel(0, 0), qRgb(0, 128, 128));
    }

    void blackAndWhiteShowsBlackTextOnWhite() {
        tray::TrayPictureInput in;
        in.mono = true;
        in.rate_text = "--.- bps / --.- bps ";
        in.font_color = 0x0000FF;   // red text
        in.button_face = 0x00FF00;  // on green
        const QImage image = tray::TrayPictureImage(tray::BuildTrayPicture(in));
        QCOMPARE(image.pixel(0, 3), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(8, 15), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(3, 3), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(15, 0), qRgb(255, 255, 255));
        QCOMPARE(qAlpha(image.pixel(3, 3)), 255);
    }

    void maskPairRule_data() {
        QTest::addColumn<bool>("and_bit");
        QTest::addColumn<bool>("xor_bit");
        QTest::addColumn<uint>("shown");
        QTest::newRow("black") << false << false << uint(qRgb(0, 0, 0));
        QTest::newRow("white") << false << true << uint(qRgb(255, 255, 255));
        QTest::newRow("clear") << true << false << 0u;
    }
    void maskPairRule() {
        QFETCH(bool, and_bit);
        QFETCH(bool, xor_bit);
        QFETCH(uint, shown);
        tray::TrayMask and_mask{}, xor_mask{};
        // pixel (9, 2): byte 5, bit 6
        if (and_bit) and_mask[5] = 0x40;
        if (xor_bit) xor_mask[5] = 0x40;
        const QImage image = tray::TrayMonoImage(and_mask, xor_mask);
        QCOMPARE(uint(image.pixel(9, 2)), shown);
        QCOMPARE(image.pixel(8, 2), qRgb(0, 0, 0));
    }

    void wholeFactorsCentredInTheAskedSize_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("factor");
        // 22 and 24 px keep the 16 px picture as it is, with 3 or 4 clear pixels around it.
        for (int size : {16, 22, 24, 32, 48, 64})
            for (qreal ratio : {1.0, 2.0})
                QTest::addRow("%d@%gx", size, ratio) << size << ratio << int(size * ratio) / 16;
    }
    void wholeFactorsCentredInTheAskedSize() {
        QFETCH(int, size);
        QFETCH(qreal, ratio);
        QFETCH(int, factor);
        const QImage source = NoisyPicture();
        const QIcon icon = tray::CrispIcon(source);
        const int device = qRound(size * ratio);
        // What a tray host asks for, and what it gets when it paints the icon itself.
        const QImage asked =
            icon.pixmap(QSize(size, size), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(asked.size(), QSize(device, device));
        VerifyCentredBlocks(source, asked, qRgba(0, 0, 0, 0));
        QImage canvas(device, device, QImage::Format_RGB32);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(Qt::magenta);
        {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            icon.paint(&painter, QRect(0, 0, size, size));
        }
        canvas.setDevicePixelRatio(1.0);
        VerifyCentredBlocks(source, canvas, qRgb(255, 0, 255));
        QCOMPARE(std::min(canvas.width(), canvas.height()) / 16, factor);
    }

    void smallerThanThePictureStillScalesNearest() {
        const QImage scaled = tray::CrispScaled(NoisyPicture(), QSize(8, 8));
        QCOMPARE(scaled.size(), QSize(8, 8));
        // Every other pixel, unblended.
        QCOMPARE(scaled.pixel(0, 0), NoisyPicture().pixel(0, 0));
        QCOMPARE(scaled.pixel(7, 7), NoisyPicture().pixel(14, 14));
    }

    void unchangedPictureIsNotHandedOverAgain() {
        tray::TrayIcon tray_icon;
        tray_icon.Add();
        const qint64 program = tray_icon.Native().icon().cacheKey();
        tray_icon.ShowPicture(SignalPicture(0));
        const qint64 first = tray_icon.Native().icon().cacheKey();
        QVERIFY(first != program);
        tray_icon.ShowPicture(SignalPicture(0));
        QCOMPARE(tray_icon.Native().icon().cacheKey(), first);
        tray_icon.ShowPicture(SignalPicture(1));
        const qint64 lit = tray_icon.Native().icon().cacheKey();
        QVERIFY(lit != first);
        // After the program's picture the same live picture must go over again.
        tray_icon.ShowProgramPicture();
        const qint64 program_again = tray_icon.Native().icon().cacheKey();
        QVERIFY(program_again != lit);
        tray_icon.ShowPicture(SignalPicture(1));
        QVERIFY(tray_icon.Native().icon().cacheKey() != program_again);
    }

    void handedOverIconShowsThePicture() {
        tray::TrayIcon tray_icon;
        tray_icon.Add();
        const tray::TrayPicture picture = SignalPicture(5);
        tray_icon.ShowPicture(picture);
        VerifyBlocks(tray::TrayPictureImage(picture), tray_icon.Native()
                                                          .icon()
                                                          .pixmap(QSize(32, 32), 1.0)
                                                          .toImage()
                                                          .convertToFormat(QImage::Format_RGB32));
    }

    void addShowsTheProgramPictureWithoutTipAndRemoveHides() {
        tray::TrayIcon tray_icon;
        QVERIFY(!tray_icon.IsAdded());
        tray_icon.Add();
        QVERIFY(tray_icon.IsAdded());
        QVERIFY(tray_icon.Native().toolTip().isEmpty());
        QCOMPARE(tray_icon.Native()
                     .icon()
                     .pixmap(QSize(16, 16), 1.0)
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32),
                 tray::ImageList1());
        tray_icon.SetTip(QString::fromUtf8("全データ量／受信：123 MByte／送信：4.56 MByte"));
        QCOMPARE(tray_icon.Native().toolTip(),
                 QString::fromUtf8("全データ量／受信：123 MByte／送信：4.56 MByte"));
        tray_icon.Remove();
        QVERIFY(!tray_icon.IsAdded());
    }

    void tipIsCutAt64Cp932Bytes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        const QString a63(63, QLatin1Char('a'));
        QTest::newRow("short") << QString::fromUtf8("全データ量／受信：0.00 Byte／送信：0.00 Byte")
                               << QString::fromUtf8("全データ量／受信：0.00 Byte／送信：0.00 Byte");
        QTest::newRow("ascii") << QString(70, QLatin1Char('x')) << QString(64, QLatin1Char('x'));
        QTest::newRow("exactly 64") << QString(32, QChar(0x5168)) << QString(32, QChar(0x5168));
        QTest::newRow("two-byte characters")
            << QString(40, QChar(0x5168)) << QString(32, QChar(0x5168));
        QTest::newRow("no half character") << a63 + QString::fromUtf8("全b") << a63;
        // Half-width katakana is one byte in CP932 (three in UTF-8).
        QTest::newRow("one-byte kana") << QString(70, QChar(0xFF71)) << QString(64, QChar(0xFF71));
    }
    void tipIsCutAt64Cp932Bytes() {
        QFETCH(QString, text);
        QFETCH(QString, tip);
        QCOMPARE(tray::TrayTipText(text), tip);
    }

    void tipNeverSplitsASurrogatePair() {
        const QString text = QString(63, QLatin1Char('a')) + QString::fromUtf8("😀") + "b";
        const QString tip = tray::TrayTipText(text);
        QVERIFY(!tip.isEmpty());
        QVERIFY(!tip.back().isHighSurrogate());
        QVERIFY(tip.size() == 63 || tip.size() == 65);
    }

    void activationMapsToMenuRestoreOrNothing_data() {
        QTest::addColumn<QSystemTrayIcon::ActivationReason>("reason");
        QTest::addColumn<int>("menus");
        QTest::addColumn<int>("restores");
        QTest::newRow("right press") << QSystemTrayIcon::Context << 1 << 0;
        QTest::newRow("double click") << QSystemTrayIcon::DoubleClick << 0 << 1;
        QTest::newRow("single click") << QSystemTrayIcon::Trigger << 0 << 1;
        QTest::newRow("middle") << QSystemTrayIcon::MiddleClick << 0 << 0;
        QTest::newRow("unknown") << QSystemTrayIcon::Unknown << 0 << 0;
    }
    void activationMapsToMenuRestoreOrNothing() {
        QFETCH(QSystemTrayIcon::ActivationReason, reason);
        QFETCH(int, menus);
        QFETCH(int, restores);
        tray::TrayIcon tray_icon;
        tray_icon.Add();
        QSignalSpy menu_spy(&tray_icon, &tray::TrayIcon::MenuRequested);
        QSignalSpy restore_spy(&tray_icon, &tray::TrayIcon::RestoreRequested);
        QCursor::setPos(QPoint(300, 200));
        emit tray_icon.Native().activated(reason);
        QCOMPARE(menu_spy.count(), menus);
        QCOMPARE(restore_spy.count(), restores);
        if (menus) QCOMPARE(menu_spy.at(0).at(0).toPoint(), QCursor::pos());
    }

    void programIconIsWrittenAsPng() {
        const testsupport::TempDir dir;
        const QString path = testsupport::QtPath(dir, "vesmo.png");
        QVERIFY(tray::WriteProgramIconPng(path, 48));
        QImage written(path);
        QCOMPARE(written.size(), QSize(48, 48));
        const QImage source = tray::ImageList1();
        written = written.convertToFormat(QImage::Format_ARGB32);
        VerifyBlocks(source, written);
        QVERIFY(qAlpha(source.pixel(0, 0)) == 0 && qAlpha(source.pixel(8, 8)) == 255);
        QVERIFY(!tray::WriteProgramIconPng(testsupport::QtPath(dir, "missing/vesmo.png")));
    }

    void skipTaskbarIsHarmlessWithoutX11() {
        QWidget window;
        tray::KeepOffTaskbar(&window);
        tray::KeepOffTaskbar(&window);  // once is enough
        QCOMPARE(window.findChildren<QObject*>().size(), 1);
        window.show();
        tray::SetSkipTaskbar(window.windowHandle());
        tray::ClearSkipTaskbar(window.windowHandle());
        tray::SetSkipTaskbar(nullptr);
        tray::StopKeepingOffTaskbar(&window);
        QCOMPARE(window.findChildren<QObject*>().size(), 0);
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(TrayHandOverTest)
#include "tray_handover_test.moc"
