// Shortening of a cell text with "..." so that it fits a column.
#pragma once

#include <QString>

#include <functional>

class QFontMetrics;

using TextWidthFn = std::function<int(const QString&)>;

// Unchanged when empty or when width(text) + margin < width. Otherwise the text loses trailing
// characters while width(rest) + width("...") + margin >= width and more than one is left, and
// "..." is appended; at least one character always remains. A surrogate pair goes as one.
QString FitTextToWidth(const TextWidthFn& textWidth, const QString& text, int width, int margin);
QString FitTextToWidth(const QFontMetrics& metrics, const QString& text, int width, int margin);

// A caption shortened to `width` as captions and labels are: unchanged when it fits, otherwise as
// many leading characters as fit before "..." (at least one).
QString ElideWithDots(const QFontMetrics& metrics, const QString& text, int width);
