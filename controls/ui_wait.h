// Waiting on the window's thread for a device's reply without freezing the window.
#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

class QWidget;

// While one of its waits runs, the window keeps painting and its timers keep running, the
// pointer shows the busy cursor, and user input is held back as in a modal loop. A close of
// `window` that arrives meanwhile is not lost and cannot pull the window away under the
// operation: the operation is told (CloseRequested), every later wait returns at once, and the
// window closes when this object goes, after the operation has stopped.
class CUiWait final : public QObject {
    Q_OBJECT
public:
    explicit CUiWait(QWidget* window);
    ~CUiWait() override;
    CUiWait(const CUiWait&) = delete;
    CUiWait& operator=(const CUiWait&) = delete;

    void Wait(std::chrono::milliseconds duration);
    // Asks `arrived` up to `attempts` times, `step` apart; true as soon as it answers true.
    bool Poll(const std::function<bool()>& arrived, int attempts, std::chrono::milliseconds step);
    // The window was asked to close during a wait: the operation should stop without showing
    // anything more.
    bool CloseRequested() const { return m_bCloseRequested; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_pWindow;
    QPointer<QWidget> m_pModalAtStart;
    bool m_bCloseRequested = false;
    std::function<void()> m_endWait;
};
