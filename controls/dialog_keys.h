// Enter and Escape never close LanSeeker's windows: a guard swallows both keys for everything
// inside one window except its pop-up menus, and may give Enter a job of its own.
#pragma once

#include <QObject>

#include <functional>

class QWidget;

class CEnterEscapeGuard : public QObject {
    Q_OBJECT
public:
    // Guards `window` and its children, except those inside a nested guarded child or inside
    // another window (a dialog opened over it keeps its own keys).
    explicit CEnterEscapeGuard(QWidget* window, std::function<void()> onEnter = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_pWindow;
    std::function<void()> m_onEnter;
};
