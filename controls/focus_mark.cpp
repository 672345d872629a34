// Focus marks; see focus_mark.h.
#include "controls/focus_mark.h"

#include <QPainter>
#include <QPen>
#include <QWidget>

bool ShowsFocusMark(const QWidget& widget)
{
    // The attribute Qt's own styles use for their focus frames: set on the window by Tab,
    // Shift+Tab and shortcuts.
    return widget.hasFocus() && widget.window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void DrawFocusMark(QPainter& painter, const QRect& rect, const QColor& color, int inset)
{
    const QRect mark = rect.adjusted(inset, inset, -inset - 1, -inset - 1);
    if (mark.width() <= 0 || mark.height() <= 0)
        return;
    painter.save();
    QPen pen(color, 0, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawRect(mark);
    painter.restore();
}
