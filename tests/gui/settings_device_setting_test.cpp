// The settings panel: filling the form from a report, the DHCP toggle, the input check with its
// message, keys that must not hide it, the typing limit, and the operations' first questions.
#include "base/wide_text.h"
#include "controls/check_button.h"
#include "controls/dialog_template.h"
#include "gui_test_main.h"
#include "modal_watch.h"
#include "settings/device_setting_dlg.h"
#include "settings/device_setting_template.h"
#include "settings/message_dlg_base.h"
#include "tests/support/modal_script.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class DeviceSettingDlgTest : public testing::Test {
protected:
    // Each test gets a new panel that is initialised and shown, so visibility checks below have
    // meaning.
    void SetUp() override
    {
        EnsureApplication();
        panel = std::make_unique<CDeviceSettingDlg>();
        panel->OnInitDialog();
        panel->show();
    }

    // Fills the report with "key=value" items in the order the panel reads them.
    void ShowReport(const std::vector<std::u16string>& items)
    {
        // The report starts zero-filled, so any item past the given list stays empty.
        REPORT_CONFIG_MSG_T report{};
        for (std::size_t i = 0; i < items.size(); ++i)
            CopyTextIfFits(report.module.szItem[i], items[i]);
        // The panel points at the local report only while ShowdateDevices runs, and its own
        // pointer is put back afterwards. It never keeps the address of this stack object.
        REPORT_CONFIG_MSG_T* const owned = panel->m_pConfigMsg;
        panel->m_pConfigMsg = &report;
        panel->ShowdateDevices();
        panel->m_pConfigMsg = owned;
    }

    // Eight items in reading order, with the given LAN type and an empty secondary DNS.
    static std::vector<std::u16string> Report(const char16_t* lanType)
    {
        return {std::u16string(u"Config.Network.LAN.Type=") + lanType, u"Config.Status.IP=198.18.1.5",
            u"Config.Status.Gateway=198.18.0.254", u"Config.Status.Netmask=255.254.0.0",
            u"Config.Status.PrimaryDNS=198.18.0.53", u"Config.Status.SecondaryDNS=",
            u"Config.Settings.WEB_LOGIN.User=admin", u"Config.Settings.WEB_LOGIN.Password=secret"};
    }

    QLineEdit* Edit(int id) const { return GetDlgItemAs<QLineEdit>(panel.get(), id); }
    CCheckButton* Dhcp() const { return GetDlgItemAs<CCheckButton>(panel.get(), IDC_CHECK_DHCP); }

    std::unique_ptr<CDeviceSettingDlg> panel;
};

TEST_F(DeviceSettingDlgTest, LanTypeSetsDhcpStateOnlyForZeroAndTwo)
{
    struct LanCase {
        const char16_t* lanType;
        bool startChecked;
        bool checked;
        bool editsEnabled;
    };
    // Each row first sets DHCP with a report of type "0" (checked) or "2" (unchecked). It then
    // shows the row's type: "0" checks, "2" unchecks, and any other value, empty included, leaves
    // the state as it was.
    const LanCase cases[] = {
        {u"0", false, true, false},
        {u"2", true, false, true},
        {u"1", true, true, false}, // neither: what was there stays
        {u"1", false, false, true},
        {u"", true, true, false},
    };
    for (const LanCase& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.lanType) + (c.startChecked ? " from checked" : " from unchecked"));
        ShowReport(Report(c.startChecked ? u"0" : u"2"));
        ShowReport(Report(c.lanType));
        EXPECT_EQ(Dhcp()->m_bChecked, c.checked);
        // The address edits are enabled exactly when DHCP is unchecked.
        EXPECT_EQ(Edit(IDC_EDIT_IP)->isEnabled(), c.editsEnabled);
        EXPECT_EQ(Edit(IDC_EDIT_DNS2)->isEnabled(), c.editsEnabled);
        // The reported values are shown even while DHCP disables the fields.
        EXPECT_EQ(Edit(IDC_EDIT_IP)->text(), QStringLiteral("198.18.1.5"));
        EXPECT_EQ(Edit(IDC_EDIT_GATEWAY)->text(), QStringLiteral("198.18.0.254"));
        EXPECT_EQ(Edit(IDC_EDIT_LAN_TYPE)->text(), QString::fromStdU16String(c.lanType));
    }
}

// Items are taken by position, not by key, so "a=b=c" fills the gateway and "no equals sign" the
// netmask. An item without '=' is shown whole.
TEST_F(DeviceSettingDlgTest, ItemValueIsWhatFollowsTheFirstEqualsSign)
{
    ShowReport({u"Config.Network.LAN.Type=2", u"Config.Network.LAN.StaticIP=192.168.1.5", u"a=b=c", u"no equals sign"});
    EXPECT_EQ(Edit(IDC_EDIT_IP)->text(), QStringLiteral("192.168.1.5"));
    EXPECT_EQ(Edit(IDC_EDIT_GATEWAY)->text(), QStringLiteral("b=c"));
    EXPECT_EQ(Edit(IDC_EDIT_NETMASK)->text(), QStringLiteral("no equals sign"));
    EXPECT_EQ(Edit(IDC_EDIT_DNS1)->text(), QString()); // missing items show empty
    EXPECT_EQ(panel->m_strReportedUser, u"");
}

TEST_F(DeviceSettingDlgTest, ReportedLoginIsKeptButTheLoginEditsKeepTheirText)
{
    Edit(IDC_EDIT_USER)->setText(QStringLiteral("typed"));
    ShowReport(Report(u"2"));
    // The reported login is kept in the members while the user edit keeps what was typed.
    EXPECT_EQ(panel->m_strReportedUser, u"admin");
    EXPECT_EQ(panel->m_strReportedPassword, u"secret");
    EXPECT_EQ(Edit(IDC_EDIT_USER)->text(), QStringLiteral("typed"));
}

TEST_F(DeviceSettingDlgTest, CheckingDhcpAgainPutsBackTheLoadedValues)
{
    ShowReport(Report(u"0"));
    CCheckButton* dhcp = Dhcp();
    QLineEdit* ip = Edit(IDC_EDIT_IP);
    ASSERT_NE(dhcp, nullptr);
    ASSERT_NE(ip, nullptr);
    // Press and release are sent synchronously, so the checkbox has toggled when the lambda
    // returns.
    const auto toggle = [dhcp] {
        const QPointF centre = QRectF(dhcp->rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, dhcp->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, dhcp->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(dhcp, &press);
        QCoreApplication::sendEvent(dhcp, &release);
    };
    toggle(); // DHCP off: fields open with their texts
    EXPECT_FALSE(dhcp->m_bChecked);
    EXPECT_TRUE(ip->isEnabled());
    EXPECT_EQ(ip->text(), QStringLiteral("198.18.1.5"));
    ip->setText(QStringLiteral("198.18.9.9"));
    toggle(); // DHCP on: the unsaved edit is discarded
    EXPECT_TRUE(dhcp->m_bChecked);
    EXPECT_FALSE(ip->isEnabled());
    // The text is the reported value, not the one typed while DHCP was off.
    EXPECT_EQ(ip->text(), QStringLiteral("198.18.1.5"));
}

TEST_F(DeviceSettingDlgTest, CheckInputNamesTheFirstBadFieldInANotice)
{
    ShowReport(Report(u"2"));
    // Brings the form's values into the members that CheckInput reads; the report alone passes.
    panel->UpdateData(true);
    EXPECT_TRUE(panel->CheckInput());

    panel->m_strGateway = u"1.2.3";
    // Both fields are now bad, but the notice names only the gateway, the first field checked.
    panel->m_strPrimaryDns = u"";
    std::u16string shownText;
    std::u16string shownCaption;
    int shownType = -1;
    {
        // The watch lives only for this block. A modal that is not a message dialog is closed so
        // CheckInput can return.
        const ModalWatch notice([&](QWidget* modal) {
            auto* message = dynamic_cast<CMessageDlgBase*>(modal);
            if (message == nullptr) {
                modal->close();
                return;
            }
            shownText = message->m_strText;
            shownCaption = message->m_strCaption;
            shownType = message->m_nType;
            message->reject();
        });
        EXPECT_FALSE(panel->CheckInput());
    }
    EXPECT_EQ(shownText, u"Invalid Gateway.");
    EXPECT_EQ(shownCaption, u"Setting Device Error");
    // The notice uses type 48 with the caption shared by all setting errors.
    EXPECT_EQ(shownType, 48);

    // A report with type "0" turns DHCP on; the emptied IP is then not checked.
    ShowReport(Report(u"0")); // DHCP on: nothing is checked
    panel->m_strStaticIp.clear();
    EXPECT_TRUE(panel->CheckInput());
}

TEST_F(DeviceSettingDlgTest, EnterAndEscapeLeaveThePanelOpen)
{
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        // Each key goes both to the panel and to a focused edit inside it.
        for (QWidget* target : {static_cast<QWidget*>(panel.get()), static_cast<QWidget*>(Edit(IDC_EDIT_IP))}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &press);
            EXPECT_TRUE(panel->isVisible()) << "key " << key;
        }
    }
}

TEST_F(DeviceSettingDlgTest, PasswordIsClearedOnTheFirstFocusOnlyAndThenMasked)
{
    // The counter is global and outlives each panel, so it is reset to get a first focus.
    g_nPasswordFocusCount = 0; // as at the program's start, though other tests ran before
    QLineEdit* password = Edit(IDC_EDIT_PASSWORD);
    password->setText(QStringLiteral("shown"));
    // The first focus empties the field and masks it; the second leaves the typed text alone.
    panel->OnSetfocusEditPassword();
    EXPECT_EQ(password->text(), QString());
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    password->setText(QStringLiteral("typed"));
    panel->OnSetfocusEditPassword();
    EXPECT_EQ(password->text(), QStringLiteral("typed"));
}

TEST_F(DeviceSettingDlgTest, ReportedValuesAreShownWholeButTypingStopsAtTwenty)
{
    const std::u16string longGateway = u"198.018.000.254.and-more-than-twenty";
    ShowReport({u"Config.Network.LAN.Type=2", u"Config.Status.IP=198.18.1.5", u"Config.Status.Gateway=" + longGateway});
    // A reported value is shown in full, well over twenty characters.
    EXPECT_EQ(Edit(IDC_EDIT_GATEWAY)->text().toStdU16String(), longGateway);

    QLineEdit* ip = Edit(IDC_EDIT_IP);
    ip->clear();
    ip->setFocus();
    for (int i = 0; i < 25; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        QCoreApplication::sendEvent(ip, &press);
    }
    // Of the 25 presses only 20 characters remain: the limit applies to typing, not to reported
    // text.
    EXPECT_EQ(ip->text(), QString(20, QLatin1Char('1')));
}

// What each operation says first, before any request could leave: no network is needed.
TEST_F(DeviceSettingDlgTest, OperationsCheckTheLoginBeforeTheirQuestion)
{
    // One operation: the handler to call, the login texts to type and the first message it must
    // show.
    struct OperationCase {
        const char* name;
        void (CDeviceSettingDlg::*handler)();
        const char16_t* user;
        const char16_t* password;
        SHOWN_MESSAGE_T first;
    };
    // Shown with type 48 for whichever part of the login is empty.
    const SHOWN_MESSAGE_T empty{u"User or password can not be empty.", u"LanSeeker System", 48};
    const OperationCase cases[] = {
        {"update, empty password", &CDeviceSettingDlg::OnBnClickedButtonUpdate, u"admin", u"", empty},
        {"reboot, empty user", &CDeviceSettingDlg::OnBnClickedButtonReboot, u"", u"secret", empty},
        {"reset, both empty", &CDeviceSettingDlg::OnBnClickedButtonReset, u"", u"", empty},
        // The reported login goes straight to the question; Cancel ends the operation.
        {"update, reported login", &CDeviceSettingDlg::OnBnClickedButtonUpdate, u"admin", u"secret",
            {u"Are you sure you want to update this device?", u"Update", 4}},
        {"reboot, reported login", &CDeviceSettingDlg::OnBnClickedButtonReboot, u"admin", u"secret",
            {u"Are you sure you want to reboot this device?", u"Reboot", 4}},
        {"reset, reported login", &CDeviceSettingDlg::OnBnClickedButtonReset, u"admin", u"secret",
            {u"Are you sure you want to reset this device?", u"Reset", 4}},
    };
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShowReport(Report(u"2"));
        Edit(IDC_EDIT_USER)->setText(QString::fromStdU16String(c.user));
        Edit(IDC_EDIT_PASSWORD)->setText(QString::fromStdU16String(c.password));
        CModalScript script;
        // The first message gets a negative answer: for the login notice that only dismisses it,
        // and for a question it acts as Cancel.
        script.AnswerMessage(false);
        (panel.get()->*c.handler)();
        // Exactly one message means the operation stopped at its first question or notice and went
        // no further.
        ASSERT_EQ(script.m_shown.size(), 1u);
        EXPECT_EQ(script.m_shown[0], c.first);
        EXPECT_EQ(script.m_nUnscripted, 0);
        // Declining leaves the panel open.
        EXPECT_TRUE(panel->isVisible());
    }
}

} // namespace
