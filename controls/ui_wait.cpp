// Waits that keep the window alive; see ui_wait.h.
#include "controls/ui_wait.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// What a person does to a window; none of it reaches a window while a wait runs.
bool IsUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

class CBusyCursor final {
public:
    CBusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~CBusyCursor() { QApplication::restoreOverrideCursor(); }
    CBusyCursor(const CBusyCursor&) = delete;
    CBusyCursor& operator=(const CBusyCursor&) = delete;
};

// A dialog that something else opened during the wait (a message from the engine) runs its own
// loop inside the wait's and must still be answerable. (The main window itself runs modally, so
// only a modal other than the one at the start counts.)
bool InModalOpenedMeanwhile(QObject* target, const QWidget* modalAtStart)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == modalAtStart)
        return false;
    if (target->isWidgetType())
        return static_cast<QWidget*>(target)->window() == modal;
    return target == static_cast<QObject*>(modal->windowHandle());
}

} // namespace

CUiWait::CUiWait(QWidget* window)
    : m_pWindow(window)
{
}

CUiWait::~CUiWait()
{
    // The close that was held back, now that the operation has stopped.
    if (m_bCloseRequested && m_pWindow)
        QMetaObject::invokeMethod(m_pWindow, &QWidget::close, Qt::QueuedConnection);
}

void CUiWait::Wait(std::chrono::milliseconds duration)
{
    if (m_bCloseRequested || duration.count() <= 0)
        return;
    CBusyCursor busy;
    m_pModalAtStart = QApplication::activeModalWidget();
    QEventLoop loop;
    m_endWait = [&loop] { loop.quit(); };
    QTimer::singleShot(duration, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    QCoreApplication::instance()->installEventFilter(this);
    loop.exec();
    QCoreApplication::instance()->removeEventFilter(this);
    m_endWait = nullptr;
}

bool CUiWait::Poll(const std::function<bool()>& arrived, int attempts, std::chrono::milliseconds step)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (arrived())
            return true;
        Wait(step);
    }
    return false;
}

bool CUiWait::eventFilter(QObject* watched, QEvent* event)
{
    if (IsUserInput(event->type()))
        return !InModalOpenedMeanwhile(watched, m_pModalAtStart);
    if (event->type() == QEvent::Close && m_pWindow && watched == m_pWindow.data()) {
        event->ignore();
        m_bCloseRequested = true;
        if (m_endWait)
            m_endWait();
        return true;
    }
    return false;
}
