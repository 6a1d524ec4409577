// Writes the program's picture as a PNG, so installation can ship it with the desktop entry.
#include <QGuiApplication>
#include <QString>
#include <cstdio>

#include "tray/tray_image.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FILE.png [SIZE]\n", argv[0]);
        return 2;
    }
    // Images only: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bool ok = true;
    const int size = argc == 3 ? QString::fromLocal8Bit(argv[2]).toInt(&ok) : 16;
    if (!ok || size <= 0 || size > 1024) {
        std::fprintf(stderr, "%s: bad size\n", argv[0]);
        return 2;
    }
    if (!tray::WriteProgramIconPng(QString::fromLocal8Bit(argv[1]), size)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
