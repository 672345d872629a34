// The main window's resizing; see main_window_layout.h.
#include "app/main_window_layout.h"

#include "app/lanseeker_template.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>

namespace {

// Room for the toolbar (Export clear of Refresh) and for the panel's tab beside some list.
constexpr QSize kMinimumSize(1010, 480);

// Shows and hides the panel's scroll area with the panel, so an empty area never covers the list.
class CFollowPanelVisibility : public QObject {
public:
    // Parented to the scroll area, so the filter is deleted with it; it watches the panel, whose
    // visibility drives the area's.
    CFollowPanelVisibility(QWidget* panel, QWidget* area)
        : QObject(area)
        , m_pArea(area)
    {
        panel->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // These come when the panel itself is shown or hidden relative to its parent; returning
        // false lets the panel still handle every event.
        if (event->type() == QEvent::ShowToParent)
            m_pArea->show();
        else if (event->type() == QEvent::HideToParent)
            m_pArea->hide();
        return false;
    }

private:
    QWidget* m_pArea;
};

} // namespace

// The window's size at this point is taken as the template's size, so this must run before the
// window is first resized, since Apply measures every change from it.
CMainWindowLayout::CMainWindowLayout(QWidget* window, QWidget* panel)
    : m_pWindow(window)
    , m_pPanel(panel)
    , m_pPanelArea(new QScrollArea(window))
    , m_defaultSize(window->size())
{
    const struct {
        int id;
        Anchor anchor;
    } anchors[] = {
        {IDC_STATIC_HEADER, kStretchWidth},
        {IDC_BUTTON_ABOUT, kRight},
        {IDC_BUTTON_MINIMIZE, kRight},
        {IDC_BUTTON_CLOSE, kRight},
        {IDC_BUTTON_EXPORT, kRight},
        {IDC_LIST_DEVICES, kStretchBoth},
        {IDC_STATIC_HEALTH_STATUS, kBottomStretchWidth},
        {IDC_BUTTON_DEVICEINFO, kRightMiddle},
        {IDC_STATIC_PANEL_AREA, kRight},
    };
    // A control the template lacks is left out of m_placed and never moved.
    for (const auto& anchor : anchors) {
        if (QWidget* widget = GetDlgItem(window, anchor.id))
            m_placed.push_back({widget, widget->geometry(), anchor.anchor});
    }

    // The panel keeps its own size and is placed at the placeholder's top-left corner.
    m_panelGeometry = QRect(GetDlgItem(window, IDC_STATIC_PANEL_AREA)->geometry().topLeft(), panel->size());
    m_pPanelArea->setFrameShape(QFrame::NoFrame);
    m_pPanelArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pPanelArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pPanelArea->setFocusPolicy(Qt::NoFocus);
    m_pPanelArea->setWidget(panel);
    m_pPanelArea->setGeometry(m_panelGeometry);
    // Hidden to match the panel, which is still hidden; the filter keeps the two in step
    // afterwards.
    m_pPanelArea->hide();
    new CFollowPanelVisibility(panel, m_pPanelArea);
}

QSize CMainWindowLayout::MinimumSize()
{
    return kMinimumSize;
}

QSize CMainWindowLayout::FittedSize(QSize defaultSize, const QRect& available)
{
    if (available.isEmpty())
        return defaultSize;
    return defaultSize.boundedTo(available.size()).expandedTo(kMinimumSize);
}

void CMainWindowLayout::Apply()
{
    // Offsets from the template's size. With an 1100 by 600 template and a 1300 by 500 window, dx
    // is 200 and dy is -100: a right-anchored control moves 200 right, the list grows 200 wider
    // and 100 shorter, the info button moves 200 right and 50 up, and the status line moves 100 up
    // and widens by 200.
    const int dx = m_pWindow->width() - m_defaultSize.width();
    const int dy = m_pWindow->height() - m_defaultSize.height();
    for (const PLACED_T& placed : m_placed) {
        // Each pass starts from the template geometry, so repeated calls never add up.
        QRect geometry = placed.geometry;
        switch (placed.anchor) {
        case kRight:
            geometry.translate(dx, 0);
            break;
        case kStretchWidth:
            geometry.setWidth(geometry.width() + dx);
            break;
        case kStretchBoth:
            geometry.setSize(geometry.size() + QSize(dx, dy));
            break;
        case kRightMiddle:
            geometry.translate(dx, dy / 2);
            break;
        case kBottomStretchWidth:
            geometry.translate(0, dy);
            geometry.setWidth(geometry.width() + dx);
            break;
        }
        placed.widget->setGeometry(geometry);
    }

    // The panel keeps its size; where the window is too short for it, it scrolls, the scroll bar
    // taking room from the list on its left.
    QRect area = m_panelGeometry.translated(dx, 0);
    // Room from the panel's top to the window's bottom. With the top at 100, a 400-high window and
    // a 350-high panel, room is 300: the area becomes 300 high and starts a scroll bar's width
    // further left, so the panel keeps its full width beside the bar. Its height never goes below
    // zero.
    const int room = m_pWindow->height() - area.top();
    if (room < area.height()) {
        const int bar = m_pPanelArea->verticalScrollBar()->sizeHint().width();
        area.setLeft(area.left() - bar);
        area.setHeight(std::max(room, 0));
    }
    m_pPanelArea->setGeometry(area);
}
