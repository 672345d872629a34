// The windows' control-colour rules as palettes: statics drawn on the shared background with a
// chosen text colour and font, edits with the background colour behind their text.
#pragma once

#include "controls/colorref.h"

#include <QFont>

class QLabel;
class QLineEdit;

// Also fits the label to its text (see FitStaticToText).
void StyleStaticText(QLabel* label, const QFont& font, ColorRef textColor = kColorBlack, int minLeft = 0);
// One line; a label too narrow for its text grows away from the edge it is aligned to, a
// right-aligned one no further left than minLeft, with a smaller font if it must.
void FitStaticToText(QLabel* label, int minLeft = 0);
void StyleEditText(QLineEdit* edit, const QFont& font);
