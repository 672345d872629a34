// Push button drawn from two PNG images (normal and pointer-over) with its caption on top.
#pragma once

#include "controls/colorref.h"

#include <QAbstractButton>

#include <string>

class CImgButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CImgButton(QWidget* parent = nullptr);

    // Full paths; the button repaints at once.
    void SetActiveImage(std::u16string path);
    void SetInactiveImage(std::u16string path);

    bool IsHover() const { return m_bHover; }

    // Caption colours and the shift of the caption rectangle's left edge; set them, then
    // update() if the button is already shown. The caption font is the widget's font.
    ColorRef m_clrActiveText = kColorButtonText;
    ColorRef m_clrInactiveText = kColorButtonText;
    int m_nTextOffset = 0;
    // The keyboard focus mark, drawn over the artwork (white on the blue faces).
    ColorRef m_clrFocusMark = kColorWhite;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_bHover = false;
    std::u16string m_strActiveImage;
    std::u16string m_strInactiveImage;
};
