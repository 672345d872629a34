// Control colours; see control_colors.h.
#include "controls/control_colors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace {
constexpr int kSmallestLabelPixels = 12;
} // namespace

void StyleStaticText(QLabel* label, const QFont& font, ColorRef textColor, int minLeft)
{
    if (label == nullptr)
        return;
    label->setFont(font);
    FitStaticToText(label, minLeft);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToQColor(textColor));
    label->setPalette(palette);
    // Transparent: the parent's background shows behind the text.
    label->setAutoFillBackground(false);
}

void FitStaticToText(QLabel* label, int minLeft)
{
    // The layouts were made for a small dialog font; with the windows' larger fonts a label keeps
    // its text on one line and grows away from its aligned edge rather than wrapping or clipping.
    label->setWordWrap(false);
    QRect geometry = label->geometry();
    const bool growsLeft = (label->alignment() & Qt::AlignRight) != 0;
    const int room = growsLeft ? geometry.right() + 1 - minLeft : label->parentWidget()->width() - geometry.left();
    const auto needed = [label] { return label->fontMetrics().horizontalAdvance(label->text()) + 2; };
    // Where even that room is too small, the font gives way a little.
    QFont font = label->font();
    while (needed() > room && font.pixelSize() > kSmallestLabelPixels) {
        font.setPixelSize(font.pixelSize() - 1);
        label->setFont(font);
    }
    const int width = needed();
    if (width <= geometry.width())
        return;
    if (growsLeft)
        geometry.setLeft(geometry.right() + 1 - width);
    else
        geometry.setWidth(width);
    label->setGeometry(geometry);
}

void StyleEditText(QLineEdit* edit, const QFont& font)
{
    if (edit == nullptr)
        return;
    edit->setFont(font);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, ToQColor(kColorBackground));
    edit->setPalette(palette);
}
