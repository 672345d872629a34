// The link control.
#include "controls/hyper_link.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

CHyperLink::CHyperLink(QWidget* parent)
    : QWidget(parent)
{
}

void CHyperLink::setText(const QString& text)
{
    m_strText = text;
    update();
}

// The hover setup runs only on the first enter, so a repeated enter while already hovered neither
// sets the cursor again nor repaints.
void CHyperLink::enterEvent(QEnterEvent* event)
{
    if (!m_bHover) {
        m_bHover = true;
        // The hand appears with the hover look, not before.
        setCursor(Qt::PointingHandCursor);
        update();
    }
    QWidget::enterEvent(event);
}

// Leaving always clears the hover look and cursor, whatever state the link was in.
void CHyperLink::leaveEvent(QEvent* event)
{
    m_bHover = false;
    unsetCursor();
    update();
    QWidget::leaveEvent(event);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // An empty address is filled from the text once and then kept, so a later setText no longer
    // changes where the link leads.
    if (m_strUrl.empty())
        m_strUrl = m_strText.toStdU16String();
    // A failed open is not reported, like any other shell action of the program.
    QDesktopServices::openUrl(QUrl(QString::fromStdU16String(m_strUrl)));
}

void CHyperLink::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background is filled before the empty-text return, so an empty link still covers what
    // was beneath it.
    painter.fillRect(rect(), ToQColor(m_clrBackground));
    if (m_strText.isEmpty())
        return;
    QFont linkFont = font();
    linkFont.setUnderline(m_bHover);
    painter.setFont(linkFont);
    painter.setPen(ToQColor(m_bHover ? m_clrHover : m_clrNormal));
    const QFontMetrics metrics(linkFont);
    // The text is centred vertically and starts 4 pixels in: for a height of 30 and a font height
    // of 18, top is 6 and the baseline sits at 6 plus the ascent.
    const int top = (height() - metrics.height()) / 2;
    painter.drawText(4, top + metrics.ascent(), m_strText);
}
