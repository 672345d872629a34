// Painting of the image-button faces.
#include "controls/button_face.h"

#include "controls/fit_text.h"
#include "controls/ui_image.h"

#include <QAbstractButton>
#include <QPainter>

// The image is drawn first and the caption over it, so the caption stays readable wherever it
// overlaps the image.
void DrawButtonFace(QPainter& painter, const QAbstractButton& button, const std::u16string& imagePath,
    ColorRef textColor, int textOffset)
{
    // The image is loaded for the button's device pixel ratio. When loading fails, only the image
    // is skipped and the caption is still drawn.
    const QImage image = LoadUiImage(imagePath, button.devicePixelRatioF());
    if (!image.isNull())
        painter.drawImage(QPointF(0, 0), image);

    const QString caption = button.text();
    if (caption.isEmpty())
        return;
    // With the check button's offset of 30, a 200-pixel-wide button centres its caption in the 170
    // pixels from x = 30 to x = 199.
    const QRect textRect = button.rect().adjusted(textOffset, 0, 0, 0);
    painter.setFont(button.font());
    painter.setPen(ToQColor(textColor));
    const QString shown = ElideWithDots(painter.fontMetrics(), caption, textRect.width());
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, shown);
}
