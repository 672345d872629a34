// The static over a background image.
#include "controls/transparent_static.h"

#include "controls/accessible_controls.h"
#include "controls/fit_text.h"
#include "controls/ui_image.h"

#include <QPainter>

CTransparentStatic::CTransparentStatic(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
    InstallControlsAccessibility();
}

void CTransparentStatic::SetImage(std::u16string path)
{
    m_strImage = std::move(path);
    update();
}

void CTransparentStatic::setText(const QString& text)
{
    if (text == m_strText)
        return;
    m_strText = text;
    // Not being opaque, the widget is repainted from its parent up: the old text goes with it.
    if (isVisible())
        repaint();
}

void CTransparentStatic::SetTextColor(ColorRef color)
{
    m_clrText = color;
    update();
}

void CTransparentStatic::SetAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void CTransparentStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage image = LoadUiImage(m_strImage, devicePixelRatioF());
    if (!image.isNull()) {
        painter.drawImage(QPointF(0, 0), image);
        // A static wider than its artwork (the title bar of a widened window) repeats the
        // artwork's last column of pixels to its right edge.
        const qreal imageWidth = image.width() / image.devicePixelRatio();
        if (imageWidth < width()) {
            const QRectF lastColumn(image.width() - 1, 0, 1, image.height());
            const QRectF rest(imageWidth, 0, width() - imageWidth, image.height() / image.devicePixelRatio());
            painter.drawImage(rest, image, lastColumn);
        }
    }
    if (m_strText.isEmpty())
        return;
    const QRect textRect = rect().adjusted(5, 0, 0, 0);
    painter.setFont(font());
    painter.setPen(ToQColor(m_clrText));
    const QString shown = ElideWithDots(painter.fontMetrics(), m_strText, textRect.width());
    painter.drawText(textRect, static_cast<int>(m_alignment) | Qt::TextSingleLine | Qt::TextDontClip, shown);
}
