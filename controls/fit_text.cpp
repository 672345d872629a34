// Shortening of cell texts.
#include "controls/fit_text.h"

#include <QFontMetrics>

namespace {
const QString kEllipsis = QStringLiteral("...");

// Drops the last character of `text`, a surrogate pair as a whole.
void DropLastCharacter(QString& text)
{
    const qsizetype size = text.size();
    if (size >= 2 && text.at(size - 1).isLowSurrogate() && text.at(size - 2).isHighSurrogate())
        text.chop(2);
    else
        text.chop(1);
}

// More than one character left (a surrogate pair counts as one).
bool HasMoreThanOneCharacter(const QString& text)
{
    if (text.size() == 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate())
        return false;
    return text.size() > 1;
}
} // namespace

QString FitTextToWidth(const TextWidthFn& textWidth, const QString& text, int width, int margin)
{
    if (text.isEmpty())
        return text;
    if (textWidth(text) + margin < width)
        return text;
    QString rest = text;
    if (HasMoreThanOneCharacter(rest)) {
        DropLastCharacter(rest);
        const int tail = textWidth(kEllipsis) + margin;
        while (HasMoreThanOneCharacter(rest) && textWidth(rest) + tail >= width)
            DropLastCharacter(rest);
    }
    return rest + kEllipsis;
}

QString FitTextToWidth(const QFontMetrics& metrics, const QString& text, int width, int margin)
{
    return FitTextToWidth(
        [&metrics](const QString& part) { return metrics.horizontalAdvance(part); }, text, width, margin);
}

QString ElideWithDots(const QFontMetrics& metrics, const QString& text, int width)
{
    // The cell rule with no margin and one pixel more: a text exactly as wide as the room fits.
    return FitTextToWidth(metrics, text, width + 1, 0);
}
