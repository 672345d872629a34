// The main window on every screen: larger and smaller than its template, the panel reachable
// (scrolling) at the minimum, columns that stretch with the list, the first size fitted to the
// screen, and the template's size giving back exactly the template's picture.
#include "app/lanseeker_dlg.h"
#include "app/lanseeker_template.h"
#include "app/main_window_layout.h"
#include "controls/dialog_template.h"
#include "controls/my_list_ctrl.h"
#include "core/control.h"
#include "gui_test_main.h"
#include "settings/device_setting_dlg.h"
#include "settings/device_setting_template.h"
#include "tests/support/reported_device.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The size the window opens at and the template is drawn for; every delta below is measured from
// it, so 1600 x 1000 is 478 wider and 254 taller.
constexpr QSize kDefaultSize(1122, 746);

class WindowSizeTest : public testing::Test {
protected:
    // One device is reported before the window is built, so UpdateDeviceList has a row to show.
    // processEvents lets the show and the first layout settle before any test reads geometry.
    void SetUp() override
    {
        EnsureApplication();
        CControl::GetInstance()->ClearDeviceList();
        ReportTestDevice(u"198.18.1.10", u"0011223344AA", u"ASTER DOOR");
        window = std::make_unique<CLanSeekerDlg>();
        window->InitWindow();
        window->show();
        window->activateWindow();
        window->UpdateDeviceList();
        QCoreApplication::processEvents();
    }
    // The device list lives in the shared CControl instance, so it is emptied again for the next
    // test.
    void TearDown() override { CControl::GetInstance()->ClearDeviceList(); }

    // Maps a child's rectangle into window coordinates. This lets controls nested in the panel and
    // its scroll area be compared with window->rect() or with the scroll viewport.
    QRect InWindow(const QWidget* widget) const
    {
        return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
    }

    // Sums every column, including the zero-width first one, for comparison with the viewport
    // width.
    int ColumnsWidth() const
    {
        int total = 0;
        for (int column = 0; column < window->DeviceList()->GetColumnCount(); ++column)
            total += window->DeviceList()->columnWidth(column);
        return total;
    }

    std::unique_ptr<CLanSeekerDlg> window;
};

TEST_F(WindowSizeTest, LargerWindowWidensTheListAndKeepsTheRightHandControlsAtTheEdge)
{
    ASSERT_EQ(window->size(), kDefaultSize);
    const int listInside = window->DeviceList()->viewport()->width();
    EXPECT_EQ(ColumnsWidth(), listInside) << "the columns do not fill the list at the start";
    const QRect close = GetDlgItem(window.get(), IDC_BUTTON_CLOSE)->geometry();
    const QRect list = window->DeviceList()->geometry();
    // Column 4's starting width is kept to show later that it grew with the window.
    const int modelWidth = window->DeviceList()->columnWidth(4);

    window->resize(1600, 1000);
    // Here 478 x 254: the close button moves right by the width only, while the list grows by
    // both.
    const QSize grown(1600 - kDefaultSize.width(), 1000 - kDefaultSize.height());
    EXPECT_EQ(GetDlgItem(window.get(), IDC_BUTTON_CLOSE)->geometry(), close.translated(grown.width(), 0));
    EXPECT_EQ(window->DeviceList()->geometry(), QRect(list.topLeft(), list.size() + grown));
    // The header strip spans the whole new width.
    EXPECT_EQ(GetDlgItem(window.get(), IDC_STATIC_HEADER)->width(), 1600);
    EXPECT_EQ(ColumnsWidth(), window->DeviceList()->viewport()->width()) << "the columns do not stretch";
    EXPECT_GT(window->DeviceList()->columnWidth(4), modelWidth);
    EXPECT_EQ(window->DeviceList()->columnWidth(0), 0);

    window->SettingDlg()->show();
    QCoreApplication::processEvents();
    const QRect inside = window->rect();
    // All four panel buttons must lie inside the widened window and be visible.
    for (const int id : {IDC_BUTTON_UPDATE, IDC_BUTTON_BROWSER, IDC_BUTTON_REBOOT, IDC_BUTTON_RESET}) {
        const QWidget* button = GetDlgItem(window->SettingDlg(), id);
        EXPECT_TRUE(inside.contains(InWindow(button))) << id;
        EXPECT_TRUE(button->isVisible()) << id;
    }
    // As far from the right edge as at the template's size.
    EXPECT_EQ(InWindow(window->SettingDlg()).right(), 1600 - 4) << "the panel does not sit at the right edge";
}

TEST_F(WindowSizeTest, AtTheMinimumThePanelScrollsToEveryControlTheKeyboardReaches)
{
    // 200 x 100 is below the minimum, so the window is expected to clamp to MinimumSize.
    window->resize(200, 100);
    EXPECT_EQ(window->size(), CMainWindowLayout::MinimumSize());
    window->SettingDlg()->show();
    GetDlgItem(window.get(), IDC_BUTTON_DEVICEINFO)->hide(); // as the tab timer does
    QCoreApplication::processEvents();
    auto* area = window->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // At the minimum the panel's content is taller than its room, so only a vertical scroll bar
    // lets the lower controls be reached.
    EXPECT_TRUE(area->verticalScrollBar()->isVisible()) << "the panel is cut off without a scroll bar";
    // The scroll area itself must end inside the window; only its content scrolls.
    EXPECT_LE(InWindow(area).bottom(), window->height() - 1);

    // Tab from the list through the whole panel: each control it reaches is scrolled into view.
    window->DeviceList()->setFocus(Qt::TabFocusReason);
    // Taken once, because the viewport stays put while scrolling moves the controls inside it.
    // Each focused control is checked against this same rectangle.
    const QRect visible = InWindow(area->viewport());
    int reached = 0;
    for (int step = 0; step < 13; ++step) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(QApplication::focusWidget(), &tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // Focus outside the panel is skipped here but still fails the test, since reached must
        // equal 13, one per Tab press.
        if (!window->SettingDlg()->isAncestorOf(focused))
            continue;
        ++reached;
        EXPECT_TRUE(visible.contains(InWindow(focused)))
            << focused->metaObject()->className() << " at " << InWindow(focused).y() << " out of view";
    }
    EXPECT_EQ(reached, 13);
    // A positive value shows the panel really scrolled to bring its lower controls into view.
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
}

TEST_F(WindowSizeTest, BackAtTheTemplateSizeTheWindowLooksExactlyAsAtTheStart)
{
    window->SettingDlg()->show();
    QCoreApplication::processEvents();
    // Grabbed at the template size. After growing, shrinking to the minimum and returning, the
    // picture must match pixel for pixel.
    const QImage before = window->grab().toImage();
    window->resize(1600, 1000);
    window->resize(CMainWindowLayout::MinimumSize());
    window->resize(kDefaultSize);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().toImage() == before);
}

TEST_F(WindowSizeTest, TitleBarTapEndsTheDragAndADragMovesUntilTheRelease)
{
    // Builds each event with the local point and its global counterpart at the window's current
    // position, and sends it straight to the window.
    const auto send = [this](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, window->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
    };
    const QPoint start = window->pos();
    const QPoint inTitleBar(300, 20);
    // A tap: press and release on the spot; the pointer then moves with no button down.
    send(QEvent::MouseButtonPress, inTitleBar, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, inTitleBar, Qt::LeftButton, Qt::NoButton);
    // This move carries no held button, so after a tap the window must not follow it.
    send(QEvent::MouseMove, inTitleBar + QPoint(60, 40), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window->pos(), start) << "the window followed the pointer after a tap";

    // A drag moves the window with the pointer, and stops at the release.
    send(QEvent::MouseButtonPress, inTitleBar, Qt::LeftButton, Qt::LeftButton);
    // The held left button in the move marks a drag; the window follows the pointer's 40 pixels.
    send(QEvent::MouseMove, inTitleBar + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(window->pos(), start + QPoint(40, 0));
    const QPoint dropped = window->pos();
    send(QEvent::MouseButtonRelease, inTitleBar, Qt::LeftButton, Qt::NoButton);
    // A move after the release, 90 pixels off, must leave the window where the drag dropped it.
    send(QEvent::MouseMove, inTitleBar + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(window->pos(), dropped);
}

// Each case gives a screen's free area. FittedSize keeps the template size where it fits and
// otherwise takes the smaller side, so 1280 x 693 gives 1122 x 693. It gives the minimum when the
// area is smaller still, and the template size for an empty rectangle.
TEST(WindowFit, FirstSizeIsNeverLargerThanTheScreensFreeArea)
{
    const QSize minimum = CMainWindowLayout::MinimumSize();
    const struct {
        const char* screen;
        QRect available;
        QSize expected;
    } cases[] = {
        {"1920x1080 at scale 1, a panel at the bottom", QRect(0, 0, 1920, 1040), kDefaultSize},
        {"1920x1080 at scale 1.5, a panel at the bottom", QRect(0, 0, 1280, 693), QSize(1122, 693)},
        {"1366x768 with panels", QRect(0, 27, 1366, 714), QSize(1122, 714)},
        {"smaller than the minimum", QRect(0, 0, 800, 400), minimum},
        {"unknown", QRect(), kDefaultSize},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMainWindowLayout::FittedSize(kDefaultSize, c.available), c.expected) << c.screen;
}

} // namespace
