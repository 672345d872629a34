// The windows' control-colour rules as palettes: statics drawn on the shared background with a
// chosen text colour and font, edits with the background colour behind their text.
#pragma once

#include "controls/colorref.h"

#include <QFont>

class QLabel;
class QLineEdit;

void StyleStaticText(QLabel* label, const QFont& font, ColorRef textColor = kColorBlack);
void StyleEditText(QLineEdit* edit, const QFont& font);
