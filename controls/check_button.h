// Two-state check button drawn from one PNG image per state; it toggles on the press.
#pragma once

#include "controls/colorref.h"

#include <QAbstractButton>

#include <string>

class CCheckButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CCheckButton(QWidget* parent = nullptr);

    // Turns the switch over and reports the click, as a press and release on it do.
    void Toggle();

    // The owner reads and writes the state directly; after writing it, update() repaints.
    bool m_bChecked = false;
    std::u16string m_strCheckedImage;   // Resources/UI/ButtonCheckboxOn.png beside the executable
    std::u16string m_strUncheckedImage; // Resources/UI/ButtonCheckboxOff.png
    ColorRef m_clrCheckedText = kColorButtonText;
    ColorRef m_clrUncheckedText = kColorButtonText;
    int m_nTextOffset = 30; // room for the box image
    ColorRef m_clrFocusMark = MakeColorRef(28, 167, 253);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
