// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GameIcon.h"

#include <QPainter>

namespace quillow {

QPixmap GameIconPixmap(int size) {
    // Colours of the classic sixteen-colour palette, one per wheel segment.
    static const QColor segments[] = {Qt::red,     Qt::yellow, Qt::blue,    Qt::green,
                                      Qt::magenta, Qt::cyan,   Qt::darkRed, Qt::darkYellow};
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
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
    return pixmap;
}

QIcon GameIcon() {
    QIcon icon;
    icon.addPixmap(GameIconPixmap(16));
    icon.addPixmap(GameIconPixmap(32));
    return icon;
}

} // namespace quillow
