// Enter/Escape guard; see dialog_keys.h.
#include "controls/dialog_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

constexpr char kGuardedProperty[] = "lanseekerKeyGuard";

// The guarded widget, from `widget` outwards, whose keys these are. The walk stops at the
// window the key belongs to: a dialog opened over a guarded window (the save dialog, a message)
// is a window of its own, with its own Enter and Escape, even though its parent is guarded.
QWidget* GuardedOwner(QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget->property(kGuardedProperty).toBool())
            return widget;
        if (widget->isWindow())
            return nullptr;
    }
    return nullptr;
}

} // namespace

CEnterEscapeGuard::CEnterEscapeGuard(QWidget* window, std::function<void()> onEnter)
    : QObject(window)
    , m_pWindow(window)
    , m_onEnter(std::move(onEnter))
{
    window->setProperty(kGuardedProperty, true);
    // Watching the whole application sees the keys before the focused control or the dialog's
    // own Enter/Escape handling does.
    QCoreApplication::instance()->installEventFilter(this);
}

bool CEnterEscapeGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter && key != Qt::Key_Escape)
        return false;
    // A pop-up (a context menu, a completer) is a window too, so Enter picks its entry and
    // Escape closes it.
    if (GuardedOwner(static_cast<QWidget*>(watched)) != m_pWindow)
        return false;
    if (enter && m_onEnter)
        m_onEnter();
    return true;
}
