// Waits on the window's thread: the window keeps painting under a busy cursor, input is held
// back, and a close that arrives meanwhile stops the operation and closes the window after it.
#include "controls/ui_wait.h"
#include "gui_test_main.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

class CPaintCounter final : public QWidget {
public:
    int m_nPaints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++m_nPaints; }
};

// Posts rather than sends a left press and then a release at the widget's centre, so the click
// waits in the queue until some event loop delivers it. That lets a test see whether a wait holds
// input back. The press carries LeftButton as held and the release NoButton, which QPushButton
// needs before it emits clicked on the release.
void Click(QWidget* target)
{
    const QPointF centre = QRectF(target->rect()).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(target,
            new QMouseEvent(type, centre, target->mapToGlobal(centre), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
    }
}

// The window is made application-modal so the wait runs under the same conditions as the main
// window, where input to other windows is already blocked.
TEST(UiWait, WindowPaintsUnderABusyCursorWhileInputWaits)
{
    EnsureApplication();
    QWidget window;
    auto* counter = new CPaintCounter;
    counter->setParent(&window);
    counter->resize(50, 50);
    auto* button = new QPushButton(QStringLiteral("Reset"), &window);
    button->move(60, 0);
    // Modal, as the main window runs.
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    // Lets the window show and paint before the wait starts; the counter is read later, inside the
    // timer, so these first paints are never counted.
    QCoreApplication::processEvents();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });

    bool busyCursor = false;
    int paintsBefore = 0;
    // Fires 50 ms into the 300 ms wait, so it runs from the event loop that CUiWait drives. It
    // records the cursor, asks for a repaint and queues a click while the wait is still going.
    QTimer::singleShot(50, [&] {
        busyCursor
            = QApplication::overrideCursor() != nullptr && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        paintsBefore = counter->m_nPaints;
        counter->update();
        Click(button);
    });
    CUiWait wait(&window);
    QElapsedTimer clock;
    clock.start();
    // The check below accepts an end up to 10 ms short of the 300 ms asked for.
    wait.Wait(300ms);
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_TRUE(busyCursor);
    EXPECT_GT(counter->m_nPaints, paintsBefore) << "the window did not paint during the wait";
    // The wait object is still in scope here, so the override cursor must already be removed when
    // Wait returns, not when the object is destroyed.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Delivers anything still queued. If the click had only been deferred it would reach the
    // button now and clicks would be 1, so the wait must drop the click, not postpone it.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0) << "a click reached the window during the wait";
    EXPECT_FALSE(wait.CloseRequested());
}

TEST(UiWait, ADialogOpenedDuringAWaitCanStillBeAnswered)
{
    EnsureApplication();
    QWidget window;
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    QCoreApplication::processEvents();
    int answer = -1;
    // Opens a nested modal dialog from inside the wait's loop; exec blocks this callback until the
    // dialog ends, and answer stays -1 if the callback never runs.
    QTimer::singleShot(50, [&answer] {
        QDialog message;
        auto* ok = new QPushButton(QStringLiteral("OK"), &message);
        QObject::connect(ok, &QPushButton::clicked, &message, &QDialog::accept);
        QTimer::singleShot(100, ok, [ok] { Click(ok); });
        // Ends the dialog as Rejected after 1.5 s, inside the 2 s wait, so a held-back click makes
        // the test fail instead of hang.
        QTimer::singleShot(1500, &message, &QDialog::reject); // a click that never arrives
        answer = message.exec();
    });
    CUiWait wait(&window);
    wait.Wait(2000ms);
    EXPECT_EQ(answer, QDialog::Accepted) << "the click on the dialog was held back";
}

TEST(UiWait, CloseDuringAWaitEndsTheWaitsAndClosesTheWindowAfterTheOperation)
{
    EnsureApplication();
    QWidget window;
    window.show();
    QCoreApplication::processEvents();
    // What the window manager's close button does to the window.
    QTimer::singleShot(50, [&window] { window.windowHandle()->close(); });

    QElapsedTimer clock;
    clock.start();
    {
        CUiWait wait(&window);
        // The predicate is never true, so without the close the call would run for the full second
        // and still return false. The close must stop it early with the same false result.
        EXPECT_FALSE(wait.Poll([] { return false; }, 5, 1000ms));
        EXPECT_LT(clock.elapsed(), 1000) << "the waits went on after the close";
        EXPECT_TRUE(wait.CloseRequested());
        // The close is held back while the CUiWait object lives, so the operation can finish with
        // its window in place.
        EXPECT_TRUE(window.isVisible()) << "the window went while the operation still ran";
    }
    // The wait ended at the closing brace; the held-back close is only carried out once these
    // events are processed.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isVisible()) << "the held-back close was lost";
}

} // namespace
