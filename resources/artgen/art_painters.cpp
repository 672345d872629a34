// The drawing code of the artwork: shapes, gradients and line icons, no text.
#include "art_painters.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
const QColor kWhite(255, 255, 255);

QColor Lighter(const QColor& color, int percent)
{
    return color.lighter(100 + percent);
}

// The same factor for darkening, so Darker(c, 12) divides the value by 1.12.
QColor Darker(const QColor& color, int percent)
{
    return color.darker(100 + percent);
}

// The header's vertical gradient in absolute header pixels, so images placed on the header at
// `offset` continue it without a seam.
QLinearGradient HeaderGradient(int offset)
{
    // Starts at -offset so that image row 0 takes the colour of header row `offset`; with offset 7
    // the logo's top row matches header row 7, and the end stop falls at the header's bottom in
    // the image's own coordinates.
    QLinearGradient gradient(0, -offset, 0, kArtHeaderHeight - offset);
    gradient.setColorAt(0.0, kArtHeaderTop);
    gradient.setColorAt(1.0, kArtHeaderBottom);
    return gradient;
}

QPen IconPen(const QColor& color, qreal width)
{
    // Round caps and joins keep the short strokes of the 16-pixel icons from ending in square
    // corners.
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Line icons in a 16 x 16 box whose top-left corner is (x, y).
void PaintIcon(QPainter& painter, ArtIcon icon, qreal x, qreal y, const QColor& color)
{
    // The translate lets every case use box coordinates; save and restore undo it, along with the
    // pen and brush changes the cases make, before the caller draws on.
    painter.save();
    painter.translate(x, y);
    painter.setPen(IconPen(color, 1.8));
    painter.setBrush(Qt::NoBrush);
    switch (icon) {
    case ArtIcon::None:
        break;
    case ArtIcon::About:
        // The circle is drawn before the brush is set, so only the dot below is filled.
        painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        painter.drawLine(QPointF(8, 7), QPointF(8, 12));
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(8, 4.4), 1.2, 1.2);
        break;
    case ArtIcon::Minimize:
        painter.drawLine(QPointF(2, 11), QPointF(14, 11));
        break;
    case ArtIcon::Close:
        painter.drawLine(QPointF(3, 3), QPointF(13, 13));
        painter.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    case ArtIcon::Refresh:
    case ArtIcon::Reset: {
        const bool clockwise = icon == ArtIcon::Refresh;
        const QRectF circle(2, 2, 12, 12);
        // Qt counts angles in sixteenths of a degree. Refresh runs from 60 degrees over +290,
        // leaving a gap between -10 and 60 degrees. Reset starts at 120 and runs -290, so its gap,
        // 120 to 190, mirrors it about the vertical centre line x = 8.
        painter.drawArc(circle, clockwise ? 60 * 16 : 120 * 16, clockwise ? 290 * 16 : -290 * 16);
        const qreal tipX = clockwise ? 11.0 : 5.0;
        // `side` mirrors the arrowhead around its tip (x 11 or 5, also symmetric about x = 8) so
        // the head sits in the arc's gap for both icons.
        const qreal side = clockwise ? 1.0 : -1.0;
        QPainterPath head;
        head.moveTo(tipX - side * 3.6, 1.2);
        head.lineTo(tipX + side * 0.6, 2.9);
        head.lineTo(tipX - side * 2.4, 6.2);
        painter.drawPath(head);
        break;
    }
    case ArtIcon::Search:
        painter.drawEllipse(QRectF(1.5, 1.5, 9.5, 9.5));
        // A thicker pen for the handle only; the lens above keeps the 1.8 pen.
        painter.setPen(IconPen(color, 2.4));
        painter.drawLine(QPointF(10.2, 10.2), QPointF(14.5, 14.5));
        break;
    case ArtIcon::Export: {
        QPainterPath tray;
        tray.moveTo(1.5, 9);
        tray.lineTo(1.5, 14.5);
        tray.lineTo(14.5, 14.5);
        tray.lineTo(14.5, 9);
        painter.drawPath(tray);
        painter.drawLine(QPointF(8, 10.5), QPointF(8, 1.5));
        QPainterPath head;
        head.moveTo(4.5, 5);
        head.lineTo(8, 1.5);
        head.lineTo(11.5, 5);
        painter.drawPath(head);
        break;
    }
    case ArtIcon::Update: {
        QPainterPath tick;
        tick.moveTo(2, 8.5);
        tick.lineTo(6.2, 12.5);
        tick.lineTo(14, 3.5);
        painter.setPen(IconPen(color, 2.2));
        painter.drawPath(tick);
        break;
    }
    case ArtIcon::Browser:
        painter.drawEllipse(QRectF(1, 1, 14, 14));
        painter.drawEllipse(QRectF(4.8, 1, 6.4, 14));
        painter.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        painter.setPen(IconPen(color, 1.2));
        painter.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
        painter.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
        break;
    case ArtIcon::Reboot:
        // The arc, centred at (8, 9), covers 125 to 415 degrees, so its gap of 55 to 125 degrees
        // is at the top, where the vertical stroke runs.
        painter.drawArc(QRectF(1.5, 2.5, 13, 13), 125 * 16, 290 * 16);
        painter.drawLine(QPointF(8, 0.8), QPointF(8, 8));
        break;
    case ArtIcon::ChevronLeft:
    case ArtIcon::ChevronRight: {
        const bool left = icon == ArtIcon::ChevronLeft;
        painter.setPen(IconPen(color, 2.2));
        QPainterPath chevron;
        chevron.moveTo(left ? 10 : 6, 3);
        chevron.lineTo(left ? 5 : 11, 8);
        chevron.lineTo(left ? 10 : 6, 13);
        painter.drawPath(chevron);
        break;
    }
    }
    painter.restore();
}

void PaintHeader(QPainter& painter, const ART_ITEM_T& item)
{
    painter.fillRect(QRect(0, 0, item.nWidth, item.nHeight), HeaderGradient(item.nHeaderOffset));
}

void PaintLine(QPainter& painter, const ART_ITEM_T& item)
{
    painter.fillRect(QRect(0, 0, item.nWidth, item.nHeight), kArtBackground);
    // Transparent at both ends and alpha 150 from 15% to 85% of the width; a 389-pixel line fades
    // in over about 58 pixels on each side.
    QLinearGradient fade(0, 0, item.nWidth, 0);
    QColor edge = item.accent;
    edge.setAlpha(0);
    QColor middle = item.accent;
    middle.setAlpha(150);
    fade.setColorAt(0.0, edge);
    fade.setColorAt(0.15, middle);
    fade.setColorAt(0.85, middle);
    fade.setColorAt(1.0, edge);
    const qreal centre = item.nHeight / 2.0;
    // A 1-pixel band centred on the middle row, with the accent dot drawn over its centre.
    painter.fillRect(QRectF(0, centre - 0.5, item.nWidth, 1.0), fade);
    painter.setPen(Qt::NoPen);
    painter.setBrush(item.accent);
    painter.drawEllipse(QPointF(item.nWidth / 2.0, centre), 2.5, 2.5);
}

void PaintToggle(QPainter& painter, const ART_ITEM_T& item)
{
    painter.fillRect(QRect(0, 0, item.nWidth, item.nHeight), kArtBackground);
    // The 50 x 26 track is centred vertically; at height 42 its top is 8. A corner radius of 13,
    // half the height, makes both ends full semicircles.
    const QRectF track(3, (item.nHeight - 26) / 2.0, 50, 26);
    const QColor trackColor = item.bActive ? item.accent : QColor(190, 201, 212);
    painter.setPen(QPen(Darker(trackColor, 12), 1));
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, 13, 13);
    // The knob centre sits 13 in from one end: x 40 when active (track right 53), x 16 when not
    // (track left 3).
    const qreal knobX = item.bActive ? track.right() - 13 : track.left() + 13;
    painter.setPen(Qt::NoPen);
    // A translucent black disc, slightly larger and 1 pixel lower, shows as a shadow under the
    // white knob.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(QPointF(knobX, track.center().y() + 1), 10.5, 10.5);
    painter.setBrush(kWhite);
    painter.drawEllipse(QPointF(knobX, track.center().y()), 10, 10);
    if (item.bActive) {
        painter.setPen(IconPen(item.accent, 2));
        QPainterPath tick;
        tick.moveTo(knobX - 4, track.center().y());
        tick.lineTo(knobX - 1, track.center().y() + 3);
        tick.lineTo(knobX + 4.5, track.center().y() - 3.5);
        painter.drawPath(tick);
    }
}

// Concentric arcs and a dot: something answering on the network.
void PaintSignalMark(QPainter& painter, QPointF centre, qreal scale, const QColor& color)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(IconPen(color, 1.6 * scale));
    for (int ring = 1; ring <= 2; ++ring) {
        // Ring radii are 7.3 and 11.1 times `scale`. Each arc spans 20 to 160 degrees, an upper
        // arc symmetric about the vertical through the dot.
        const qreal radius = (3.5 + 3.8 * ring) * scale;
        const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        painter.drawArc(box, 20 * 16, 140 * 16);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, 2.6 * scale, 2.6 * scale);
}

void PaintLogo(QPainter& painter, const ART_ITEM_T& item)
{
    painter.fillRect(QRect(0, 0, item.nWidth, item.nHeight), HeaderGradient(item.nHeaderOffset));
    // For the 30 x 28 logo this gives a 24 x 24 badge at (3, 2), with the mark centred at (15,
    // 19.5).
    const QRectF badge(3, 2, item.nWidth - 6.0, item.nHeight - 4.0);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1.3));
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawRoundedRect(badge, 6, 6);
    PaintSignalMark(painter, QPointF(badge.center().x(), badge.bottom() - 6.5), 1.0, kWhite);
}

void PaintTitleButton(QPainter& painter, const ART_ITEM_T& item)
{
    const QRect all(0, 0, item.nWidth, item.nHeight);
    painter.fillRect(all, HeaderGradient(item.nHeaderOffset));
    if (item.bActive)
        painter.fillRect(all, item.accent.isValid() ? item.accent : QColor(255, 255, 255, 50));
    // The icon is centred in the shape, not the image: Exit, 48 x 41 with a 42 x 39 shape, puts
    // its box at (13, 11.5). The extra image area still gets the header gradient.
    PaintIcon(painter, item.icon, (item.nShapeWidth - 16) / 2.0, (item.nShapeHeight - 16) / 2.0, kWhite);
}

void PaintFilledButton(QPainter& painter, const ART_ITEM_T& item)
{
    painter.fillRect(QRect(0, 0, item.nWidth, item.nHeight), kArtBackground);
    // The half-pixel inset puts the 1-pixel border on pixel centres; the shape covers nShapeWidth
    // x nShapeHeight, and the rest of the image keeps the plain background.
    const QRectF shape(0.5, 0.5, item.nShapeWidth - 1.0, item.nShapeHeight - 1.0);
    // The active image is 14% lighter. The body fades from 10% lighter at the top to 8% darker at
    // the bottom, with an 18% darker border.
    const QColor base = item.bActive ? Lighter(item.accent, 14) : item.accent;
    QLinearGradient body(0, 0, 0, item.nShapeHeight);
    body.setColorAt(0.0, Lighter(base, 10));
    body.setColorAt(1.0, Darker(base, 8));
    painter.setPen(QPen(Darker(base, 18), 1));
    painter.setBrush(body);
    painter.drawRoundedRect(shape, 6, 6);
    if (item.bActive) {
        // A light inner rim marks the button under the pointer.
        painter.setPen(QPen(QColor(255, 255, 255, 120), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(shape.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    }
    // The icon sits at a fixed 10 pixels from the left edge and is centred vertically in the
    // shape.
    PaintIcon(painter, item.icon, 10, (item.nShapeHeight - 16) / 2.0, kWhite);
}

void PaintOutlineButton(QPainter& painter, const ART_ITEM_T& item)
{
    painter.fillRect(QRect(0, 0, item.nWidth, item.nHeight), kArtBackground);
    // The inset of 0.75, half the 1.5 pen width, keeps the whole border inside the shape.
    const QRectF shape(0.75, 0.75, item.nShapeWidth - 1.5, item.nShapeHeight - 1.5);
    // Inactive is a white body with an accent border; active fills it with an accent gradient.
    // These buttons draw no icon.
    if (item.bActive) {
        QLinearGradient body(0, 0, 0, item.nShapeHeight);
        body.setColorAt(0.0, Lighter(item.accent, 8));
        body.setColorAt(1.0, Darker(item.accent, 6));
        painter.setPen(QPen(Darker(item.accent, 12), 1.5));
        painter.setBrush(body);
    } else {
        painter.setPen(QPen(item.accent, 1.5));
        painter.setBrush(kWhite);
    }
    painter.drawRoundedRect(shape, 6, 6);
}

void PaintSideTab(QPainter& painter, const ART_ITEM_T& item)
{
    painter.fillRect(QRect(0, 0, item.nWidth, item.nHeight), kArtBackground);
    // The chevron chosen for the item also chooses which side is rounded: ChevronLeft rounds the
    // left corners.
    const bool opensLeft = item.icon == ArtIcon::ChevronLeft;
    const qreal radius = 7;
    // Rounded on the side that faces away from the window edge it sits on.
    QPainterPath tab;
    const QRectF box(0.5, 0.5, item.nWidth - 1.0, item.nHeight - 1.0);
    if (opensLeft) {
        // The flat side starts a pixel past the box, beyond the image edge. With no pen, the fill
        // then runs fully to that edge without an antialiased seam.
        tab.moveTo(box.right() + 1, box.top());
        tab.arcTo(QRectF(box.left(), box.top(), 2 * radius, 2 * radius), 90, 90);
        tab.arcTo(QRectF(box.left(), box.bottom() - 2 * radius, 2 * radius, 2 * radius), 180, 90);
        tab.lineTo(box.right() + 1, box.bottom());
    } else {
        tab.moveTo(box.left() - 1, box.top());
        tab.arcTo(QRectF(box.right() - 2 * radius, box.top(), 2 * radius, 2 * radius), 90, -90);
        tab.arcTo(QRectF(box.right() - 2 * radius, box.bottom() - 2 * radius, 2 * radius, 2 * radius), 0, -90);
        tab.lineTo(box.left() - 1, box.bottom());
    }
    tab.closeSubpath();
    const QColor base = item.bActive ? Lighter(item.accent, 14) : item.accent;
    // A horizontal gradient, unlike the vertical one on the other buttons, because the tab is tall
    // and narrow.
    QLinearGradient body(0, 0, item.nWidth, 0);
    body.setColorAt(0.0, Lighter(base, 8));
    body.setColorAt(1.0, Darker(base, 8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(body);
    painter.drawPath(tab);
    PaintIcon(painter, item.icon, (item.nWidth - 16) / 2.0, (item.nHeight - 16) / 2.0, kWhite);
}
} // namespace

void PaintArtItem(QPainter& painter, const ART_ITEM_T& item)
{
    // Set once here for every kind, so the individual painters do not set it.
    painter.setRenderHint(QPainter::Antialiasing);
    switch (item.kind) {
    case ArtKind::Header:
        PaintHeader(painter, item);
        break;
    case ArtKind::Line:
        PaintLine(painter, item);
        break;
    case ArtKind::Toggle:
        PaintToggle(painter, item);
        break;
    case ArtKind::Logo:
        PaintLogo(painter, item);
        break;
    case ArtKind::TitleButton:
        PaintTitleButton(painter, item);
        break;
    case ArtKind::FilledButton:
        PaintFilledButton(painter, item);
        break;
    case ArtKind::OutlineButton:
        PaintOutlineButton(painter, item);
        break;
    case ArtKind::SideTab:
        PaintSideTab(painter, item);
        break;
    }
}

void PaintAppIcon(QPainter& painter, int size)
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The icon is laid out on a 256-unit grid scaled to `size`. At 32 pixels one unit is 0.125, so
    // the tile is 30 x 30 at (1, 1) with corner radius 6.5.
    const qreal unit = size / 256.0;
    const QRectF tile(8 * unit, 8 * unit, 240 * unit, 240 * unit);
    QLinearGradient body(0, tile.top(), 0, tile.bottom());
    body.setColorAt(0.0, kArtHeaderTop);
    body.setColorAt(1.0, kArtHeaderBottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(body);
    painter.drawRoundedRect(tile, 52 * unit, 52 * unit);
    // Three devices on a line, the middle one answering.
    const qreal baseY = 188 * unit;
    painter.setBrush(QColor(255, 255, 255, 90));
    // A translucent bar 176 units wide, from x 40 to 216, runs under the three white dots at x 64,
    // 128 and 192.
    painter.drawRoundedRect(QRectF(40 * unit, baseY - 2 * unit, 176 * unit, 6 * unit), 3 * unit, 3 * unit);
    painter.setBrush(kWhite);
    for (const qreal x : {64.0, 128.0, 192.0})
        painter.drawEllipse(QPointF(x * unit, baseY + unit), 13 * unit, 13 * unit);
    // Scale 7.5 units gives ring radii of about 54.8 and 83.3 units above the middle dot.
    PaintSignalMark(painter, QPointF(128 * unit, 142 * unit), 7.5 * unit, kWhite);
}
