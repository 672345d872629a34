// The panel's device operations: the credential check, Update, Reboot and Reset, with their
// questions and messages. The exchanges themselves are the engine's (core/device_operations.h).
#include "settings/device_setting_dlg.h"

#include "controls/dialog_template.h"
#include "controls/ui_wait.h"
#include "settings/device_setting_template.h"
#include "settings/show_message_dlg.h"

#include <QLineEdit>

#include <chrono>

namespace {

constexpr char16_t kSystemCaption[] = u"LanSeeker System";
constexpr char16_t kResultCaption[] = u"Result";
constexpr std::chrono::milliseconds kRemoteControlPause{500};

OperationWait WaitThrough(CUiWait& wait)
{
    return [&wait](std::chrono::milliseconds duration) { wait.Wait(duration); };
}

// The form's name of a settings key, for the message about a value too long to send.
std::u16string FieldName(const std::u16string& key)
{
    const std::pair<const char16_t*, const char16_t*> names[] = {
        {u"Config.Network.LAN.Type", u"DHCP"},
        {u"Config.Network.LAN.StaticIP", u"IP Address"},
        {u"Config.Network.LAN.DefaultGateway", u"Gateway"},
        {u"Config.Network.LAN.SubnetMask", u"Subnet Mask"},
        {u"Config.Network.LAN.PrimaryDNS", u"Primary DNS"},
        {u"Config.Network.LAN.SecondaryDNS", u"Secondary DNS"},
    };
    for (const auto& [settingsKey, name] : names) {
        if (key == settingsKey)
            return name;
    }
    return key;
}

} // namespace

// Reboot and Reset differ only in their words and in the address the command goes to.
struct CDeviceSettingDlg::REMOTE_OPERATION_T {
    std::u16string_view command;
    const char16_t* caption;
    const char16_t* question;
    const char16_t* success;
    const char16_t* logName;
    std::u16string CDeviceSettingDlg::*address;
};

void CDeviceSettingDlg::OnAuthenticateAck(COMMON_ACK_T* ack)
{
    m_authExchange.OnAuthenticateAck(ack);
}

bool CDeviceSettingDlg::ConfirmUser(CUiWait& wait)
{
    UpdateData(true);
    if (m_strUser.empty() || m_strPassword.empty()) {
        ShowMessageDlg(u"User or password can not be empty.", kSystemCaption, 48);
        return false;
    }
    if (m_strUser == m_strReportedUser && m_strPassword == m_strReportedPassword)
        return true;
    const AuthOutcome outcome
        = m_authExchange.Authenticate(Target(m_strDeviceIp), m_strUser, m_strPassword, WaitThrough(wait));
    if (wait.CloseRequested())
        return false;
    switch (outcome) {
    case AuthOutcome::Accepted:
        return true;
    case AuthOutcome::BuildFailed:
        return false; // logged; the user is not told
    case AuthOutcome::Refused:
        break;
    }
    ShowMessageDlg(u"User or password incorrect.", kSystemCaption, 48);
    return false;
}

void CDeviceSettingDlg::OnBnClickedButtonUpdate()
{
    CUiWait wait(window());
    UpdateData(true);
    if (!ConfirmUser(wait) || !CheckInput())
        return;
    if (ShowMessageDlg(u"Are you sure you want to update this device?", u"Update", 4) != 1)
        return;

    // The lines carry what the edits show now.
    const std::array<QLineEdit*, 5> edits = AddressEdits();
    const auto text = [&edits](std::size_t i) { return edits[i]->text().toStdU16String(); };
    const SettingsLines lines = MakeNetworkSettingsLines(IsDhcpChecked(), text(0), text(1), text(2), text(3), text(4));
    const UPDATE_RESULT_T result = UpdateDeviceSettings(Target(m_strDeviceIp), lines, WaitThrough(wait));
    if (wait.CloseRequested())
        return;
    switch (result.outcome) {
    case UpdateOutcome::Succeeded:
        ShowMessageDlg(u"Setting device configurations succeeded.", kResultCaption, 48);
        reject(); // hides the panel
        return;
    case UpdateOutcome::Failed:
        ShowMessageDlg(u"Setting device configurations failed.", kResultCaption, 48);
        return;
    case UpdateOutcome::LineTooLong:
        // Sent cut, the value would set the device to something nobody typed.
        ShowMessageDlg(FieldName(result.strField) + u" is too long to send.", u"Setting Device Error", 48);
        return;
    case UpdateOutcome::BuildFailed:
        return; // logged; nothing was sent
    }
}

void CDeviceSettingDlg::RunRemoteOperation(const REMOTE_OPERATION_T& operation)
{
    CUiWait wait(window());
    if (!ConfirmUser(wait))
        return;
    if (ShowMessageDlg(operation.question, operation.caption, 4) != 1)
        return;
    if (SendRemoteControl(Target(this->*operation.address), operation.command, operation.logName) < 0)
        return;
    // Nothing comes back for these commands; the pause only lets the request leave.
    wait.Wait(kRemoteControlPause);
    if (!wait.CloseRequested())
        ShowMessageDlg(operation.success, operation.caption, 48);
}

void CDeviceSettingDlg::OnBnClickedButtonReboot()
{
    // To the address as just saved from the form, which may be the one the user typed.
    static const REMOTE_OPERATION_T reboot{kRemoteReboot, u"Reboot", u"Are you sure you want to reboot this device?",
        u"Rebooting device succeeded.", u"CDeviceSettingDlg::OnBnClickedButtonReboot",
        &CDeviceSettingDlg::m_strStaticIp};
    RunRemoteOperation(reboot);
}

void CDeviceSettingDlg::OnBnClickedButtonReset()
{
    // To the address the device was listed with.
    static const REMOTE_OPERATION_T reset{kRemoteResetToFactory, u"Reset",
        u"Are you sure you want to reset this device?", u"Reseting device succeeded.",
        u"CDeviceSettingDlg::OnBnClickedButtonReset", &CDeviceSettingDlg::m_strDeviceIp};
    RunRemoteOperation(reset);
}
