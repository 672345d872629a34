// How the main window's controls follow its size. At the template's size every control stands
// exactly where the template puts it; a larger window widens the title bar and the list and
// moves the right-hand controls with the right edge, a smaller one (down to MinimumSize) shrinks
// the list and lets the settings panel scroll.
#pragma once

#include <QRect>
#include <QSize>

#include <vector>

class QScrollArea;
class QWidget;

class CMainWindowLayout {
public:
    // `window` has its template realised; `panel` is the settings panel, still hidden. The panel
    // goes into a frameless scroll area over the placeholder, shown and hidden with the panel.
    CMainWindowLayout(QWidget* window, QWidget* panel);

    static QSize MinimumSize();
    QSize DefaultSize() const { return m_defaultSize; }
    // Places every control for the window's current size.
    void Apply();
    // The window's first size on a screen whose free area is `available`: the template's size,
    // smaller where the screen is (never below the minimum).
    static QSize FittedSize(QSize defaultSize, const QRect& available);

    QScrollArea* PanelArea() const { return m_pPanelArea; }

private:
    enum Anchor { kRight, kStretchWidth, kStretchBoth, kRightMiddle, kBottomStretchWidth };
    struct PLACED_T {
        QWidget* widget;
        QRect geometry; // at the template's size
        Anchor anchor;
    };

    QWidget* m_pWindow;
    QWidget* m_pPanel;
    QScrollArea* m_pPanelArea;
    QRect m_panelGeometry;
    QSize m_defaultSize;
    std::vector<PLACED_T> m_placed;
};
