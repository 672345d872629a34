// The image push button.
#include "controls/img_button.h"

#include "controls/button_face.h"
#include "controls/focus_mark.h"

#include <QPainter>

namespace {
constexpr int kFocusMarkInset = 3;
} // namespace

CImgButton::CImgButton(QWidget* parent)
    : QAbstractButton(parent)
{
    // The image covers the button; nothing is erased beneath it, so a missing image leaves
    // whatever was there before instead of flickering.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_Hover);
}

void CImgButton::SetActiveImage(std::u16string path)
{
    m_strActiveImage = std::move(path);
    update();
}

void CImgButton::SetInactiveImage(std::u16string path)
{
    m_strInactiveImage = std::move(path);
    update();
}

void CImgButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_bHover)
        DrawButtonFace(painter, *this, m_strActiveImage, m_clrActiveText, m_nTextOffset);
    else
        DrawButtonFace(painter, *this, m_strInactiveImage, m_clrInactiveText, m_nTextOffset);
    if (ShowsFocusMark(*this))
        DrawFocusMark(painter, rect(), ToQColor(m_clrFocusMark), kFocusMarkInset);
}

void CImgButton::enterEvent(QEnterEvent* event)
{
    // A disabled button (the logo) never shows its hover look.
    if (isEnabled()) {
        m_bHover = true;
        update();
    }
    QAbstractButton::enterEvent(event);
}

void CImgButton::leaveEvent(QEvent* event)
{
    m_bHover = false;
    update();
    QAbstractButton::leaveEvent(event);
}
