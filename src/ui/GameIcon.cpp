// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GameIcon.h"

#include "ui/Twips.h"
#include "ui/View.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

namespace quillow {

namespace {

QImage Draw(int size) {
    // Colours of the classic sixteen-colour palette, one per wheel segment.
    static const QColor segments[] = {Qt::red,     Qt::yellow, Qt::blue,    Qt::green,
                                      Qt::magenta, Qt::cyan,   Qt::darkRed, Qt::darkYellow};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QRectF wheel(1, 1, size - 2, size - 2);
    constexpr int count = 8;
    for (int i = 0; i < count; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(segments[i]);
        p.drawPie(wheel, i * 16 * 360 / count, 16 * 360 / count);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1));
    p.drawEllipse(wheel);
    p.setBrush(Qt::white);
    const double hub = size / 5.0;
    p.drawEllipse(QRectF(size / 2.0 - hub / 2, size / 2.0 - hub / 2, hub, hub));
    // The pointer at the top.
    p.setBrush(Qt::black);
    const QPointF tip[] = {
        {size / 2.0 - size / 10.0, 0}, {size / 2.0 + size / 10.0, 0}, {size / 2.0, size / 6.0}};
    p.drawPolygon(tip, 3);
    return image;
}

} // namespace

QPixmap GameIconPixmap(int size) {
    // The wheel is drawn once, as large as the splash shows it at start-up (its picture,
    // Image1, the largest of the wheel then), and each size is made from that drawing.
    // Only a larger size asked for later (the About window zoomed in) draws it again.
    static QImage drawn;
    if (drawn.isNull() || drawn.width() < size)
        drawn = Draw(std::max({size, 32, Twips(240, 240, 480, 480, view::WindowScale()).width()}));
    if (drawn.width() == size)
        return QPixmap::fromImage(drawn);
    return QPixmap::fromImage(
        drawn.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

QIcon GameIcon() {
    QIcon icon;
    icon.addPixmap(GameIconPixmap(16));
    icon.addPixmap(GameIconPixmap(32));
    return icon;
}

} // namespace quillow
