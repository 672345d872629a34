// The image check button.
#include "controls/check_button.h"

#include "controls/accessible_controls.h"
#include "controls/button_face.h"
#include "controls/focus_mark.h"
#include "controls/ui_image.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kFocusMarkInset = 1;
} // namespace

CCheckButton::CCheckButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_strCheckedImage(UiImagePath(u"ButtonCheckboxOn.png"))
    , m_strUncheckedImage(UiImagePath(u"ButtonCheckboxOff.png"))
{
    // Unlike the push button, the check button gets an ordinary background erase (the window
    // colour it inherits) before its image.
    setAutoFillBackground(true);
    InstallControlsAccessibility();
}

void CCheckButton::Toggle()
{
    m_bChecked = !m_bChecked;
    update();
    emit clicked(m_bChecked);
}

void CCheckButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_bChecked)
        DrawButtonFace(painter, *this, m_strCheckedImage, m_clrCheckedText, m_nTextOffset);
    else
        DrawButtonFace(painter, *this, m_strUncheckedImage, m_clrUncheckedText, m_nTextOffset);
    if (ShowsFocusMark(*this))
        DrawFocusMark(painter, rect(), ToQColor(m_clrFocusMark), kFocusMarkInset);
}

void CCheckButton::keyReleaseEvent(QKeyEvent* event)
{
    // Space clicks the button on its release; the state flips just before, as a press does.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && isDown() && isEnabled()) {
        m_bChecked = !m_bChecked;
        update();
    }
    QAbstractButton::keyReleaseEvent(event);
}

void CCheckButton::mousePressEvent(QMouseEvent* event)
{
    // The state flips on the press itself, so dragging off before the release still toggles;
    // the click notification still waits for a release over the button.
    if (event->button() == Qt::LeftButton && isEnabled()) {
        m_bChecked = !m_bChecked;
        update();
    }
    QAbstractButton::mousePressEvent(event);
}
