// The main window without its engine start-up: Enter runs Search, Escape closes nothing, pop-up
// menus keep both keys, the settings panel sits over its placeholder, the About dialog ignores
// both keys, and the captions that the colour handling enlarges.
#include "app/about_dlg.h"
#include "app/about_template.h"
#include "app/device_list_updater.h"
#include "app/lanseeker_dlg.h"
#include "app/lanseeker_template.h"
#include "base/wide_text.h"
#include "controls/dialog_template.h"
#include "controls/my_list_ctrl.h"
#include "controls/transparent_static.h"
#include "core/control.h"
#include "gui_test_main.h"
#include "modal_watch.h"
#include "protocol/cipher.h"
#include "protocol/msg_header.h"
#include "settings/confirm_dlg.h"
#include "settings/device_setting_dlg.h"
#include "settings/device_setting_template.h"
#include "settings/my_message_box.h"
#include "tests/support/modal_script.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QWindow>

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

// Exercises the main window and its dialogs without the engine: devices enter through
// CControl::UpdateDevice, or as a built and encrypted packet through OnSocketMsg, and reach the
// list only when UpdateDeviceList runs. The tests cover Enter and Escape routing, when a search
// filter takes effect, filling a long list in passes, caption font sizes, where the settings panel
// sits, closing during a credential wait, and a device whose MAC is reported in lower case. Calls
// that block while a menu or modal dialog is open are driven by single-shot timers or a modal
// watch that act inside that blocked call. PressKeyOn sends only a press.
void PressKeyOn(QWidget* target, int key)
{
    // Only the press is sent; dialogs and menus read Enter and Escape in their key-press handling.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
}

void ReportDevice(const char* ip, const char* mac, const char* model)
{
    // Value-initialised, so every field not set below starts empty or zero.
    DEVICE_ITEM_T item{};
    CopyTextIfFits(item.szIP, AsciiToUtf16(ip));
    CopyTextIfFits(item.szMAC, AsciiToUtf16(mac));
    CopyTextIfFits(item.szModel, AsciiToUtf16(model));
    CopyTextIfFits(item.szFirmware, u"113.1.2");
    // The list does not change here; the next UpdateDeviceList shows the device.
    CControl::GetInstance()->UpdateDevice(&item);
}

// A ReportConfig as captured from the device with MAC 00:11:22:33:44:AB.
void DeliverReportFromLowerCaseDevice()
{
    // Built as a received packet: MAC bytes and address, then the encrypted message after the
    // header, then a header naming the message type and payload length.
    MAC_PACKET_T packet{};
    const std::uint8_t mac[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0xAB};
    std::memcpy(packet.mac, mac, sizeof mac);
    CopyTextIfFits(packet.szIP, u"198.18.1.10");
    packet.nPort = kDevicePort;
    const char text[] = "<Msg><Type>ReportConfig</Type><Protocal>2.0</Protocal><Params>"
                        "<Item>Config.Network.LAN.Type=2</Item></Params></Msg>";
    std::uint8_t* body = packet.data + kMsgHeaderSize;
    // sizeof counts the terminating NUL, so the body is copied with it.
    std::memcpy(body, text, sizeof text);
    int length = 0;
    // Encrypted in place with the upper-case MAC text as key; `length` receives the encrypted
    // size, and a failure ends this function before anything is delivered.
    ASSERT_EQ(EncryptPayload(body, body, u"0011223344AB", &length, false), 0);
    WriteMsgHeader(packet.data, static_cast<std::uint16_t>(kSentVersionBits | MSG_REPORT_CONFIG),
        static_cast<std::uint16_t>(length));
    // Total packet length is the encrypted payload plus the header.
    packet.nLen = static_cast<std::uint32_t>(length) + kMsgHeaderSize;
    CControl::GetInstance()->OnSocketMsg(&packet);
}

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        // CControl is shared across tests, so the list is emptied before the window is built.
        CControl::GetInstance()->ClearDeviceList();
        window = std::make_unique<CLanSeekerDlg>();
        window->InitWindow();
        window->show();
    }
    void TearDown() override { CControl::GetInstance()->ClearDeviceList(); }

    QLineEdit* SearchEdit() const { return GetDlgItemAs<QLineEdit>(window.get(), IDC_EDIT_SEARCH); }

    std::unique_ptr<CLanSeekerDlg> window;
};

TEST_F(MainWindowTest, EnterRunsSearchAndTheFilterAppliesAtTheNextTick)
{
    ReportDevice("198.18.1.10", "0011223344AA", "Aster Door");
    ReportDevice("198.18.1.11", "0011223344BB", "Beryl Panel");
    window->UpdateDeviceList();
    ASSERT_EQ(window->DeviceList()->GetItemCount(), 2);
    EXPECT_EQ(window->OnlineCountText(), QStringLiteral("2"));

    // Typing alone changes nothing.
    SearchEdit()->setText(QStringLiteral("beryl"));
    window->UpdateDeviceList();
    EXPECT_EQ(window->DeviceList()->GetItemCount(), 2);

    // Return empties the list and count at once; the filter fills it at the next refresh.
    PressKeyOn(SearchEdit(), Qt::Key_Return);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->DeviceList()->GetItemCount(), 0);
    EXPECT_EQ(window->OnlineCountText(), QStringLiteral("0"));
    window->UpdateDeviceList();
    // "beryl" matches "Beryl Panel" despite the case, and the one row left is numbered 1.
    ASSERT_EQ(window->DeviceList()->GetItemCount(), 1);
    EXPECT_EQ(window->DeviceList()->GetItemText(0, 3), u"0011223344BB");
    EXPECT_EQ(window->DeviceList()->GetItemText(0, 1), u"1");
    EXPECT_EQ(window->OnlineCountText(), QStringLiteral("1"));
}

// More answers than one pass writes: the rest follows between events, not a second later, and
// a Search in the middle leaves the list empty until the timer's next tick.
TEST_F(MainWindowTest, LongListFillsBetweenEventsAndSearchStopsTheRest)
{
    // Two full passes and ten more: with a pass of N entries the list takes N, then N, then 10.
    const int devices = static_cast<int>(CDeviceListUpdater::kDefaultEntriesPerPass) * 2 + 10;
    const auto reportAll = [devices] {
        for (int i = 0; i < devices; ++i) {
            // A four-digit suffix from 1000 gives each report its own twelve-character MAC, so
            // none replaces another.
            const std::string mac = "025E0001" + std::to_string(1000 + i);
            ReportDevice("198.18.2.1", mac.c_str(), "Aster Door");
        }
    };
    reportAll();
    window->UpdateDeviceList();
    EXPECT_EQ(window->DeviceList()->GetItemCount(), static_cast<int>(CDeviceListUpdater::kDefaultEntriesPerPass));
    EXPECT_FALSE(window->IsDeviceListCurrent());
    // At most ten event-loop turns, so the remaining passes must come from queued work.
    for (int turn = 0; turn < 10 && !window->IsDeviceListCurrent(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(window->IsDeviceListCurrent());
    EXPECT_EQ(window->DeviceList()->GetItemCount(), devices);
    EXPECT_EQ(window->OnlineCountText(), QString::number(devices));
    // Numbering goes on across passes, so the last row carries the device count.
    EXPECT_EQ(window->DeviceList()->GetItemText(devices - 1, 1), AsciiToUtf16(std::to_string(devices)));

    // Refresh followed by the same reports leaves the list part-way through filling again.
    window->OnBnClickedButtonRefresh();
    reportAll();
    window->UpdateDeviceList();
    ASSERT_FALSE(window->IsDeviceListCurrent());
    window->OnBnClickedButtonSearch();
    // After ten turns no leftover pass has refilled the list Search emptied.
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(window->DeviceList()->GetItemCount(), 0);
    EXPECT_EQ(window->OnlineCountText(), QStringLiteral("0"));
}

TEST_F(MainWindowTest, EscapeClosesNothingAndEnterInThePanelDoesNotSearch)
{
    ReportDevice("198.18.1.10", "0011223344AA", "Aster Door");
    window->UpdateDeviceList();
    window->SettingDlg()->show();

    // Escape goes to the window, the list and the panel in turn, and Return to the panel.
    PressKeyOn(window.get(), Qt::Key_Escape);
    PressKeyOn(window->DeviceList(), Qt::Key_Escape);
    PressKeyOn(window->SettingDlg(), Qt::Key_Escape);
    PressKeyOn(window->SettingDlg(), Qt::Key_Return);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->SettingDlg()->isVisible());
    EXPECT_EQ(window->DeviceList()->GetItemCount(), 1); // a Search would have emptied the list
}

TEST_F(MainWindowTest, PopUpMenusKeepEnterAndEscapeForThemselves)
{
    ReportDevice("198.18.1.10", "0011223344AA", "Aster Door");
    window->UpdateDeviceList();

    // The search edit's own menu: Escape closes it and searches nothing.
    QLineEdit* const searchEdit = SearchEdit();
    ASSERT_NE(searchEdit, nullptr);
    const QPoint inEdit = searchEdit->rect().center();
    QContextMenuEvent editMenuRequest(QContextMenuEvent::Mouse, inEdit, searchEdit->mapToGlobal(inEdit));
    // The line edit's menu opens without blocking, so sendEvent returns with it still open and it
    // can be fetched.
    QCoreApplication::sendEvent(searchEdit, &editMenuRequest);
    auto* editMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(editMenu, nullptr);
    PressKeyOn(editMenu, Qt::Key_Escape);
    // Lets the closing menu finish before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Escape did not close the menu";
    EXPECT_EQ(window->DeviceList()->GetItemCount(), 1) << "Escape in the menu ran Search";

    // The title bar's menu: Enter picks its entry (the About dialog) instead of running Search.
    bool aboutShown = false;
    // The title menu, unlike the edit's, keeps sendEvent from returning, so the first timer picks
    // its first entry with Return from inside it.
    QTimer::singleShot(50, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu->setActiveAction(menu->actions().constFirst());
            PressKeyOn(menu, Qt::Key_Return);
        }
    });
    // The About dialog is modal as well; the later timer accepts it so the open menu call can
    // return.
    QTimer::singleShot(300, [&aboutShown] {
        if (auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
            aboutShown = true;
            about->accept();
        }
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close(); // a menu left open by a fault must not hang the test
    });
    const QPoint inHeader(40, 10);
    QContextMenuEvent titleMenuRequest(QContextMenuEvent::Mouse, inHeader, window->mapToGlobal(inHeader));
    QCoreApplication::sendEvent(window.get(), &titleMenuRequest);
    EXPECT_TRUE(aboutShown);
    EXPECT_EQ(window->DeviceList()->GetItemCount(), 1) << "Enter in the menu ran Search";
}

TEST_F(MainWindowTest, CaptionsTheColourHandlingEnlargeUseTheTwentyFourPixelFont)
{
    CAboutDlg about;
    CConfirmDlg question;
    // Both message dialogs are initialised before their items are looked up; the About dialog is
    // used as constructed.
    question.OnInitDialog();
    CMyMessageBox message;
    message.OnInitDialog();
    const struct {
        const char* name;
        const QWidget* widget;
        int pixels;
    } cases[] = {
        {"panel Update", GetDlgItem(window->SettingDlg(), IDC_BUTTON_UPDATE), 24},
        {"panel Browser", GetDlgItem(window->SettingDlg(), IDC_BUTTON_BROWSER), 20},
        {"about OK", GetDlgItem(&about, IDC_ABOUT_OK), 24},
        {"question header", GetDlgItem(&question, question.Ids().nHeader), 24},
        {"message header", GetDlgItem(&message, message.Ids().nHeader), 24},
        {"question OK", GetDlgItem(&question, question.Ids().nOk), 18},
    };
    for (const auto& c : cases) {
        // A missing item stops the test before its font is read through a null pointer.
        ASSERT_NE(c.widget, nullptr) << c.name;
        EXPECT_EQ(c.widget->font().pixelSize(), c.pixels) << c.name;
    }
}

TEST_F(MainWindowTest, CloseDuringTheCredentialWaitShowsNothingAfterTheWindowGoes)
{
    CDeviceSettingDlg* panel = window->SettingDlg();
    panel->m_strDeviceMac = u"025E00000A01";
    panel->m_strDeviceIp = u"198.18.1.1";
    // A user and password are filled in so Reboot goes on to check the credentials.
    GetDlgItemAs<QLineEdit>(panel, IDC_EDIT_USER)->setText(QStringLiteral("admin"));
    GetDlgItemAs<QLineEdit>(panel, IDC_EDIT_PASSWORD)->setText(QStringLiteral("not reported"));
    panel->show();

    // No adapter here, so no reply: the credential check would wait five seconds.
    QTimer::singleShot(200, window.get(), [this] { window->windowHandle()->close(); });
    // Records every modal dialog shown while it exists, in m_shown.
    CModalScript script;
    QElapsedTimer clock;
    clock.start();
    // This call waits for the credential reply; the close from the timer must end it well before
    // the five seconds.
    panel->OnBnClickedButtonReboot();
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(script.m_shown.empty()) << "a message was shown for a window that is closing";
    // Lets the queued close take effect.
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isVisible()) << "the close was lost";
}

TEST_F(MainWindowTest, SettingsPanelCoversThePlaceholderAndFollowsTheWindow)
{
    const QWidget* area = GetDlgItem(window.get(), IDC_STATIC_PANEL_AREA);
    CDeviceSettingDlg* panel = window->SettingDlg();
    EXPECT_FALSE(panel->isVisible());
    panel->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->window(), window.get());
    // The panel's top-left, in window coordinates, must equal the placeholder's.
    EXPECT_EQ(panel->mapTo(window.get(), QPoint(0, 0)), area->geometry().topLeft());
}

TEST_F(MainWindowTest, DeviceReportingLowerCaseMacStillGetsItsConfiguration)
{
    ReportDevice("198.18.1.10", "0011223344ab", "Aster Door");
    window->UpdateDeviceList();
    // A second report with another address keeps one row and the MAC as first stored.
    ReportDevice("198.18.1.20", "0011223344ab", "Aster Door"); // a change rewrites the row as stored
    window->UpdateDeviceList();
    ASSERT_EQ(window->DeviceList()->GetItemCount(), 1);
    ASSERT_EQ(window->DeviceList()->GetItemText(0, 3), u"0011223344ab");

    // The reply arrives while the window polls; a failure message would be closed and noted.
    // Both go with the test: the timer with the window, the watch with this scope.
    QTimer::singleShot(150, window.get(), [] { DeliverReportFromLowerCaseDevice(); });
    // Any modal dialog shown during the wait is closed and noted; after ten seconds the watch
    // stops.
    const ModalWatch failureMessage([](QWidget* modal) { modal->close(); }, 10000);
    // Blocks while polling for the configuration reply, which the timer delivers with the
    // upper-case MAC.
    window->OnBnClickedButtonDeviceinfo();
    EXPECT_FALSE(failureMessage.Acted());
    EXPECT_TRUE(window->SettingDlg()->isVisible());
    // The panel takes the MAC in upper case, as in the reply, not as the list row holds it.
    EXPECT_EQ(window->SettingDlg()->m_strDeviceMac, u"0011223344AB");
}

TEST(AboutDlgTest, ShowsTheVersionAndIgnoresEnterAndEscape)
{
    EnsureApplication();
    CAboutDlg about;
    about.show();
    // Both keys go to the dialog; it must still be visible afterwards.
    for (const int key : {Qt::Key_Return, Qt::Key_Escape})
        PressKeyOn(&about, key);
    EXPECT_TRUE(about.isVisible());
    const auto* version = GetDlgItemAs<CTransparentStatic>(&about, IDC_ABOUT_VERSION);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("2.2.0.0"));
}

} // namespace
