// The face shared by the image and check buttons: an unscaled image and a centred caption.
#pragma once

#include "controls/colorref.h"

#include <string>

class QAbstractButton;
class QPainter;

// Draws the image at (0, 0) in its own size (nothing when it cannot be loaded), then the caption
// centred in the button rectangle whose left edge moves right by `textOffset`, on one line,
// ending in "..." when it does not fit.
void DrawButtonFace(QPainter& painter, const QAbstractButton& button, const std::u16string& imagePath,
    ColorRef textColor, int textOffset);
