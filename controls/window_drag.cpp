// Window dragging by free spots.
#include "controls/window_drag.h"

#include <QMouseEvent>
#include <QObject>
#include <QWidget>

namespace {
// Presses that no child took arrive at the window itself; they start the drag.
class CWindowDragFilter : public QObject {
public:
    // The window becomes the filter's parent, so the filter is deleted with it.
    explicit CWindowDragFilter(QWidget* window)
        : QObject(window)
        , m_pWindow(window)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_pWindow)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            m_bDragging = true;
            // Offset of the press from the frame's top-left in global coordinates: a press at
            // (300,200) on a frame at (250,180) gives (50,20), so a move to (400,260) puts the
            // frame at (350,240) and the grab point stays under the pointer.
            m_grabOffset = mouse->globalPosition().toPoint() - m_pWindow->frameGeometry().topLeft();
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A release that never reached the window leaves m_bDragging set; requiring the held
            // left button keeps a plain hover from moving the window.
            if (!m_bDragging || !(mouse->buttons() & Qt::LeftButton))
                return false;
            m_pWindow->move(mouse->globalPosition().toPoint() - m_grabOffset);
            return true;
        }
        case QEvent::MouseButtonRelease:
            m_bDragging = false;
            // The release is not consumed, so the window still sees it.
            return false;
        default:
            return false;
        }
    }

private:
    QWidget* m_pWindow;
    bool m_bDragging = false;
    QPoint m_grabOffset;
};
} // namespace

void EnableWindowDrag(QWidget* window)
{
    window->installEventFilter(new CWindowDragFilter(window));
}
