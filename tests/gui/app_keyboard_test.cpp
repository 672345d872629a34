// The main window without a mouse: focus at start, the Tab order through the window and the
// panel (leaving the list both ways), Space and the row menu, copying a row, the focus marks of
// the owner-drawn controls, and the DHCP switch on Space.
#include "app/device_list_csv.h"
#include "app/lanseeker_dlg.h"
#include "app/lanseeker_template.h"
#include "base/wide_text.h"
#include "controls/check_button.h"
#include "controls/dialog_template.h"
#include "controls/img_button.h"
#include "controls/my_list_ctrl.h"
#include "core/control.h"
#include "gui_test_main.h"
#include "settings/device_setting_dlg.h"
#include "settings/device_setting_template.h"
#include "tests/support/reported_device.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the main window through synthetic key events alone and checks where the focus lands, what
// the device list does with arrows, Space, Ctrl+C and the menu keys, and whether owner-drawn
// controls paint a focus mark. Every test starts in SetUp with an empty shared device list and a
// fresh, shown and active window, and most then report two devices and refresh the list. Press
// hands a widget a press and release pair directly, and Walk repeats Tab or Shift+Tab from
// whatever holds the focus, recording each stop, so a test compares whole Tab orders at once.
void Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The release is sent as well because Qt buttons click on the release of Space, not on its
    // press.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    // sendEvent delivers at once, so the effect of the key is in place when Press returns.
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(target, &release);
}

class KeyboardTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        // CControl is one shared instance, so devices left by an earlier test would otherwise
        // appear in this window's list.
        CControl::GetInstance()->ClearDeviceList();
        window = std::make_unique<CLanSeekerDlg>();
        window->InitWindow();
        window->show();
        // Activating and then running the event loop lets the window take its starting focus, so
        // QApplication::focusWidget is not null at the first check.
        window->activateWindow();
        QCoreApplication::processEvents();
    }
    // Emptied again so the next test, in this file or another, starts with no devices.
    void TearDown() override { CControl::GetInstance()->ClearDeviceList(); }

    void ReportTwoDevices()
    {
        ReportTestDevice(u"198.18.1.10", u"0011223344AA", u"ASTER DOOR");
        // The quotes and comma in this model name make the Ctrl+C test check the CSV quoting.
        ReportTestDevice(u"198.18.1.11", u"0011223344AB", u"BERYL \"PANEL\", 7");
        window->UpdateDeviceList();
        window->UpdateDeviceList();
    }

    QWidget* Item(int id) const { return GetDlgItem(window.get(), id); }
    // Same lookup as Item, but among the settings panel's controls.
    QWidget* PanelItem(int id) const { return GetDlgItem(window->SettingDlg(), id); }

    // The focus after each of `steps` presses of Tab (or Shift+Tab).
    std::vector<QWidget*> Walk(std::size_t steps, bool backwards)
    {
        std::vector<QWidget*> seen;
        for (std::size_t i = 0; i < steps; ++i) {
            QWidget* focused = QApplication::focusWidget();
            // With no focus there is nothing to press on, so the walk ends early and comes back
            // shorter than asked, failing the comparison.
            if (focused == nullptr)
                break;
            if (backwards)
                Press(focused, Qt::Key_Backtab, Qt::ShiftModifier);
            else
                Press(focused, Qt::Key_Tab);
            // Recorded after the press, so seen[i] is where press i+1 landed.
            seen.push_back(QApplication::focusWidget());
        }
        return seen;
    }

    std::unique_ptr<CLanSeekerDlg> window;
};

TEST_F(KeyboardTest, SearchHasTheFocusAtStartAndTabWalksTheWindowBothWays)
{
    ReportTwoDevices();
    QWidget* const search = Item(IDC_EDIT_SEARCH);
    EXPECT_EQ(QApplication::focusWidget(), search);

    // The list ends with the search edit itself, so nine presses of Tab go once round the window
    // and come back.
    const std::vector<QWidget*> forward = {Item(IDC_BUTTON_SEARCH), Item(IDC_BUTTON_REFRESH), Item(IDC_BUTTON_EXPORT),
        window->DeviceList(), Item(IDC_BUTTON_DEVICEINFO), Item(IDC_BUTTON_ABOUT), Item(IDC_BUTTON_MINIMIZE),
        Item(IDC_BUTTON_CLOSE), search};
    EXPECT_EQ(Walk(forward.size(), false), forward);

    // Reversed without its last entry: close, minimize, about, device info, list, export, refresh,
    // search button, then the search edit appended, again nine stops.
    std::vector<QWidget*> backward(forward.rbegin() + 1, forward.rend());
    backward.push_back(search);
    EXPECT_EQ(Walk(backward.size(), true), backward);

    // Ctrl+Tab leaves the list as well, instead of moving from cell to cell.
    window->DeviceList()->setFocus(Qt::TabFocusReason);
    // Ctrl+Tab from the list must land on the next stop of the order above, the device-info
    // button.
    Press(window->DeviceList(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), Item(IDC_BUTTON_DEVICEINFO));
    window->DeviceList()->setFocus(Qt::TabFocusReason);
    // Ctrl+Shift+Tab must land on the stop before the list, the export button.
    Press(window->DeviceList(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Item(IDC_BUTTON_EXPORT));
}

TEST_F(KeyboardTest, TabWalksEveryFieldAndButtonOfTheOpenPanel)
{
    ReportTwoDevices();
    window->SettingDlg()->show();
    // A hidden widget takes no Tab focus, so the next stop after the list is the panel's DHCP
    // switch.
    Item(IDC_BUTTON_DEVICEINFO)->hide();
    window->DeviceList()->setFocus(Qt::TabFocusReason);
    // After the panel's last control, the hide tab, the walk returns to the main window at the
    // About button.
    const std::vector<QWidget*> expected
        = {PanelItem(IDC_CHECK_DHCP), PanelItem(IDC_EDIT_IP), PanelItem(IDC_EDIT_GATEWAY), PanelItem(IDC_EDIT_NETMASK),
            PanelItem(IDC_EDIT_DNS1), PanelItem(IDC_EDIT_DNS2), PanelItem(IDC_EDIT_USER), PanelItem(IDC_EDIT_PASSWORD),
            PanelItem(IDC_BUTTON_UPDATE), PanelItem(IDC_BUTTON_BROWSER), PanelItem(IDC_BUTTON_REBOOT),
            PanelItem(IDC_BUTTON_RESET), PanelItem(IDC_BUTTON_HIDE), Item(IDC_BUTTON_ABOUT)};
    EXPECT_EQ(Walk(expected.size(), false), expected);

    // Space on the hide tab closes the panel and gives the keyboard back to the list.
    PanelItem(IDC_BUTTON_HIDE)->setFocus(Qt::TabFocusReason);
    Press(PanelItem(IDC_BUTTON_HIDE), Qt::Key_Space);
    EXPECT_FALSE(window->SettingDlg()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), window->DeviceList());
}

TEST_F(KeyboardTest, ArrowsMoveTheSelectionAndSpaceActsAsAClickOnTheRow)
{
    ReportTwoDevices();
    CMyListCtrl* const list = window->DeviceList();
    std::vector<int> clicked;
    // Only what the list reports is looked at here; the window would ask a device.
    QObject::disconnect(list, &CMyListCtrl::rowClicked, window.get(), nullptr);
    // The list is the context object, so this connection ends with the list and never outlives
    // `clicked`.
    QObject::connect(list, &CMyListCtrl::rowClicked, list, [&clicked](int row) { clicked.push_back(row); });
    list->setFocus(Qt::TabFocusReason);
    // A known start row, so Down and Up have exact results.
    list->SelectRow(0);
    Press(list, Qt::Key_Down);
    EXPECT_EQ(list->GetSelectedRow(), 1);
    EXPECT_TRUE(clicked.empty()) << "moving the selection opened the panel";
    Press(list, Qt::Key_Up);
    EXPECT_EQ(list->GetSelectedRow(), 0);
    Press(list, Qt::Key_Space);
    // Space emits rowClicked once, for the selected row.
    EXPECT_EQ(clicked, std::vector<int>{0});
    EXPECT_EQ(list->GetSelectedRow(), 0) << "Space unselected the row";
}

TEST_F(KeyboardTest, CtrlCAndTheRowMenuCopyTheRowItsAddressesOrOpenThePanel)
{
    ReportTwoDevices();
    CMyListCtrl* const list = window->DeviceList();
    list->setFocus(Qt::TabFocusReason);
    list->SelectRow(1);
    // Cleared first so text left by an earlier copy cannot pass the check.
    QGuiApplication::clipboard()->clear();
    Press(list, Qt::Key_C, Qt::ControlModifier);
    // Column one is the row number, 2 for the second row; each text field is quoted and its inner
    // quotes are doubled.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
        QStringLiteral("2,\"198.18.1.11\",\"0011223344AB\",\"BERYL \"\"PANEL\"\", 7\",\"0101\",\"113.1.2\""));
    std::string line = DeviceRowCsvLine(*list, 1);
    // The export line ends in CR LF and the clipboard text does not, so the two differ only by
    // that ending.
    EXPECT_EQ(QGuiApplication::clipboard()->text() + QStringLiteral("\r\n"), QString::fromStdString(line))
        << "the copy is not the export's line";

    struct MenuCase {
        const char* entry;
        QString clipboard;
    };
    const MenuCase cases[] = {
        {"Copy &IP Address", QStringLiteral("198.18.1.11")},
        {"Copy &MAC Address", QStringLiteral("0011223344AB")},
        {"&Copy Row", QGuiApplication::clipboard()->text()},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.entry);
        QGuiApplication::clipboard()->clear();
        QStringList entries;
        // Press does not return while the menu is open, as the check right after it shows, so this
        // callback runs inside the menu's own loop: it notes the entries, triggers the matching
        // one and closes the menu.
        QTimer::singleShot(50, [&entries, &c] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    entries << action->text();
            }
            for (QAction* action : menu->actions()) {
                // Matched by full text, mnemonic ampersand included.
                if (action->text() == QLatin1String(c.entry))
                    action->trigger();
            }
            menu->close();
        });
        // The Menu key, or Shift+F10, asks for the selected row's menu.
        if (&c == &cases[0])
            Press(list, Qt::Key_Menu);
        else
            Press(list, Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_EQ(entries,
            QStringList({QStringLiteral("&Settings Panel"), QStringLiteral("Open &Web Page"),
                QStringLiteral("Copy &IP Address"), QStringLiteral("Copy &MAC Address"), QStringLiteral("&Copy Row")}));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard);
    }

    // Over the empty part of the list there is no row, so no menu.
    QObject::disconnect(list, &CMyListCtrl::rowMenuRequested, window.get(), nullptr);
    int requests = 0;
    QObject::connect(list, &CMyListCtrl::rowMenuRequested, list, [&requests] { ++requests; });
    // Five pixels above the viewport's bottom lies below the two rows, where no row is.
    const QPoint empty(20, list->viewport()->height() - 5);
    QContextMenuEvent below(QContextMenuEvent::Mouse, empty, list->viewport()->mapToGlobal(empty));
    QCoreApplication::sendEvent(list->viewport(), &below);
    EXPECT_EQ(requests, 0);
}

TEST_F(KeyboardTest, FocusMarksShowAfterKeyboardUseOnlyAndOnEveryOwnerDrawnControl)
{
    ReportTwoDevices();
    window->SettingDlg()->show();
    CMyListCtrl* const list = window->DeviceList();
    list->SelectRow(0);
    QWidget* const controls[] = {Item(IDC_BUTTON_SEARCH), Item(IDC_BUTTON_ABOUT), list, PanelItem(IDC_CHECK_DHCP),
        PanelItem(IDC_BUTTON_UPDATE), PanelItem(IDC_BUTTON_HIDE)};
    QWidget* const elsewhere = Item(IDC_EDIT_SEARCH);
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->metaObject()->className());
        // Each round starts with the focus away from the control under test.
        elsewhere->setFocus(Qt::OtherFocusReason);
        // Qt styles draw a focus mark only while the window has this attribute; clearing it makes
        // the next focus change count as not from the keyboard.
        window->setAttribute(Qt::WA_KeyboardFocusChange, false);
        const QImage unfocused = control->grab().toImage();
        control->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(control->grab().toImage(), unfocused) << "a click left a focus mark";
        // Tab away and Shift+Tab back: the keyboard brings the focus.
        Press(control, Qt::Key_Tab);
        Press(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        // A keyboard change sets the attribute again; a failed return stops the test, since the
        // picture check would compare the wrong widget.
        ASSERT_EQ(QApplication::focusWidget(), control);
        EXPECT_NE(control->grab().toImage(), unfocused) << "no focus mark after Tab";
    }
}

TEST_F(KeyboardTest, SpaceOnTheDhcpSwitchTurnsItOverAndDisablesTheAddresses)
{
    window->SettingDlg()->show();
    auto* dhcp = static_cast<CCheckButton*>(PanelItem(IDC_CHECK_DHCP));
    dhcp->setFocus(Qt::TabFocusReason);
    // Read rather than assumed, so the test holds whichever state the switch starts in.
    const bool before = dhcp->m_bChecked;
    Press(dhcp, Qt::Key_Space);
    EXPECT_NE(dhcp->m_bChecked, before);
    // The IP field is enabled exactly while the switch is off.
    EXPECT_EQ(PanelItem(IDC_EDIT_IP)->isEnabled(), !dhcp->m_bChecked);
    Press(dhcp, Qt::Key_Space);
    EXPECT_EQ(dhcp->m_bChecked, before);
    EXPECT_EQ(PanelItem(IDC_EDIT_IP)->isEnabled(), !dhcp->m_bChecked);
}

} // namespace
