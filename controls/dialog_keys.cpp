// Enter/Escape guard; see dialog_keys.h.
#include "controls/dialog_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

constexpr char kGuardedProperty[] = "lanseekerKeyGuard";

// The nearest window, from `widget` outwards, that carries a guard.
QWidget* GuardedOwner(QWidget* widget)
{
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (widget->property(kGuardedProperty).toBool())
            return widget;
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
    auto* widget = static_cast<QWidget*>(watched);
    // A pop-up (a context menu, a completer) keeps its own keys: Enter picks its entry and
    // Escape closes it, even though it belongs to a guarded window.
    if (widget->window()->windowType() == Qt::Popup)
        return false;
    if (GuardedOwner(widget) != m_pWindow)
        return false;
    if (enter && m_onEnter)
        m_onEnter();
    return true;
}
