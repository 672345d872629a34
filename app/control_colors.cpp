// Control colours; see control_colors.h.
#include "app/control_colors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>

void StyleStaticText(QLabel* label, const QFont& font, ColorRef textColor)
{
    // A null label is ignored, so a failed control lookup can be passed straight in.
    if (label == nullptr)
        return;
    label->setFont(font);
    QPalette palette = label->palette();
    // WindowText is the palette role a QLabel uses for its text.
    palette.setColor(QPalette::WindowText, ToQColor(textColor));
    label->setPalette(palette);
    // Transparent: the parent's background shows behind the text.
    label->setAutoFillBackground(false);
}

void StyleEditText(QLineEdit* edit, const QFont& font)
{
    if (edit == nullptr)
        return;
    edit->setFont(font);
    QPalette palette = edit->palette();
    // Base is the colour behind a line edit's text, so the field matches the shared background.
    palette.setColor(QPalette::Base, ToQColor(kColorBackground));
    edit->setPalette(palette);
}
