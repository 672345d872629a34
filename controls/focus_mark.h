// The keyboard focus mark of the owner-drawn controls: a dotted line drawn on the control's own
// face, shown once the user moves the focus with the keyboard in that window (a click alone
// leaves none, as with the platform's own controls).
#pragma once

#include <QColor>
#include <QRect>

class QPainter;
class QWidget;

bool ShowsFocusMark(const QWidget& widget);

// A dotted one-pixel rectangle `inset` pixels inside `rect`.
void DrawFocusMark(QPainter& painter, const QRect& rect, const QColor& color, int inset);
