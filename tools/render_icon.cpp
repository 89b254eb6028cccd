// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the game's wheel icon as PNG files for the desktop's icon theme:
//
//   quillow_render_icon DIR SIZE...
//
// makes DIR/SIZExSIZE/apps/io.github.quillow.Quillow.png for every SIZE. The small
// sizes are the very pixels of the window icon; the larger ones are drawn four times as
// big and scaled down smoothly, so the wheel's edges are not jagged.

#include "ui/GameIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: quillow_render_icon DIR SIZE...\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen"); // no display needed to draw
    QGuiApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = QByteArray(argv[i]).toInt();
        if (size < 8 || size > 1024) {
            std::fprintf(stderr, "quillow_render_icon: bad size '%s'\n", argv[i]);
            return 2;
        }
        const QImage image = size <= 32
                                 ? quillow::GameIconPixmap(size).toImage()
                                 : quillow::GameIconPixmap(size * 4).toImage().scaled(
                                       size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        const QString file = dir + QStringLiteral("/io.github.quillow.Quillow.png");
        if (!QDir().mkpath(dir) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "quillow_render_icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
