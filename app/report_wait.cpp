// Reply polling; see report_wait.h.
#include "app/report_wait.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

namespace {

constexpr int kRepaintSliceMs = 10;

class CWaitCursor {
public:
    CWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Sleeps in slices of at most kRepaintSliceMs and handles pending events before each one, so the
// window repaints while clicks and keys wait until the wait ends.
void SleepWithRepaint(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const auto remaining = static_cast<unsigned long>(deadline.remainingTime());
        QThread::msleep(remaining < kRepaintSliceMs ? remaining : kRepaintSliceMs);
    }
}

} // namespace

// The cursor object restores the pointer on every return. `arrived` is asked before each sleep, so
// a reply that is already there costs no wait.
bool PollWithRepaint(const std::function<bool()>& arrived, int attempts, int stepMs)
{
    CWaitCursor cursor;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (arrived())
            return true;
        SleepWithRepaint(stepMs);
    }
    return false;
}
