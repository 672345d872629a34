// The application icon: a magnifier over three network nodes, in the windows' blue.
#include "app/app_icon.h"

#include <QPainter>
#include <QPixmap>

namespace {

// Draws in a 64-by-64 coordinate space scaled to the requested size; for example, size 16 gives a
// scale of 0.25, so the 60-unit rounded square becomes 15 pixels.
QPixmap DrawIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(28, 167, 253));
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(14, 48), 5, 5);
    painter.drawEllipse(QPointF(32, 48), 5, 5);
    painter.drawEllipse(QPointF(50, 48), 5, 5);

    QPen lens(Qt::white, 5);
    lens.setCapStyle(Qt::RoundCap);
    painter.setPen(lens);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(27, 24), 12, 12);
    painter.drawLine(QPointF(36, 33), QPointF(46, 40));
    return pixmap;
}

} // namespace

// Adds one drawn pixmap per size, so QIcon can pick a sharp image for each size instead of scaling
// a single one.
QIcon LanSeekerIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(DrawIcon(size));
    return icon;
}
