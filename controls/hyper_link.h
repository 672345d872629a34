// A text link: underlined under the pointer, hand cursor once hovered, opens an address on click.
#pragma once

#include "controls/colorref.h"

#include <QWidget>

#include <string>

class CHyperLink : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit CHyperLink(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_strText; }

    ColorRef m_clrHover = kColorBlue;
    ColorRef m_clrNormal = kColorBlue;
    ColorRef m_clrBackground = kColorBackground;
    bool m_bHover = false;
    // Address to open; when empty, the first click stores the link's own text here.
    std::u16string m_strUrl;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_strText;
};
