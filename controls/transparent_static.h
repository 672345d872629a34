// Static text over a PNG background image, with no background of its own; takes no clicks, so
// a window can be dragged by it.
#pragma once

#include "controls/colorref.h"

#include <QWidget>

#include <string>

class CTransparentStatic : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit CTransparentStatic(QWidget* parent = nullptr);

    // Full path of the background image, drawn unscaled at (0, 0) at the next paint.
    void SetImage(std::u16string path);
    // Repaints at once, background image first, so no trace of the old text remains.
    void setText(const QString& text);
    QString text() const { return m_strText; }

    // Colour of the text (the font is the widget's font).
    void SetTextColor(ColorRef color);
    // Text alignment inside the rectangle moved 5 px in; left and vertically centred by default.
    void SetAlignment(Qt::Alignment alignment);

    std::u16string m_strImage;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strText;
    ColorRef m_clrText = kColorBlack;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};
