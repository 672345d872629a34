// Drawing of one artwork image, in logical pixels (the painter may be scaled for @2x).
#pragma once

#include "art_table.h"

class QPainter;

void PaintArtItem(QPainter& painter, const ART_ITEM_T& item);
// The program icon, drawn in a square of `size` logical pixels.
void PaintAppIcon(QPainter& painter, int size);
