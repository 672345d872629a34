// Device information retrieval: a click on a row asks that device for its configuration and
// opens the settings panel with the report.
#include "app/lanseeker_dlg.h"

#include "app/device_list_rows.h"
#include "app/lanseeker_template.h"
#include "controls/img_button.h"
#include "controls/ui_wait.h"
#include "controls/my_list_ctrl.h"
#include "core/control.h"
#include "base/log.h"
#include "base/wide_text.h"
#include "protocol/msg_handle.h"
#include "settings/device_setting_dlg.h"
#include "settings/show_message_dlg.h"
#include "transport/mac_proto_control.h"

#include <array>
#include <chrono>
#include <memory>

namespace {

// The configuration items the panel shows, in the slots it reads them from.
constexpr std::array<const char16_t*, 8> kRequestedItems = {
    u"Config.Network.LAN.Type",
    u"Config.Status.IP",
    u"Config.Status.Gateway",
    u"Config.Status.Netmask",
    u"Config.Status.PrimaryDNS",
    u"Config.Status.SecondaryDNS",
    u"Config.Settings.WEB_LOGIN.User",
    u"Config.Settings.WEB_LOGIN.Password",
};

// Two seconds for the report, looked for every 100 ms.
constexpr int kReportPollAttempts = 20;
constexpr std::chrono::milliseconds kReportPollStep {100};

} // namespace

void CLanSeekerDlg::OnBnClickedButtonDeviceinfo()
{
    int row = m_pListDevices->GetSelectedRow();
    if (row < 0) {
        row = 0;
        m_pListDevices->SelectRow(row);
        m_pListDevices->setFocus();
        m_pListDevices->scrollToTop();
    }
    // Replies, the wait and the envelope modes name a device by its upper-case MAC text; a row of
    // a device that reports lower-case digits must still find its answer.
    const std::u16string mac = UpperAscii(m_pListDevices->GetItemText(row, kColumnMac));
    const std::u16string ip = m_pListDevices->GetItemText(row, kColumnIp);

    auto request = std::make_unique<REPORT_CONFIG_MSG_T>();
    CopyTextIfFits(request->szProtocal, u"2.0");
    for (std::size_t slot = 0; slot < kRequestedItems.size(); ++slot)
        CopyTextIfFits(request->module.szItem[slot], kRequestedItems[slot]);

    CControl* control = CControl::GetInstance();
    const int mode = ModeForEnvelope(control->GetEnvelopeMode(mac));
    auto packet = std::make_unique<MAC_PACKET_T>();
    int bodyLength = 0;
    if (CMsgHandle::BuildRequestConfigMsg(packet->data + kMsgHeaderSize, request.get(), &bodyLength, mac, mode) < 0) {
        LogError(u"%s: BuildRequestConfigMsg failed for %s.", u"CLanSeekerDlg::OnBnClickedButtonDeviceinfo", mac.c_str());
        return;
    }
    FinishPacket(*packet, kSentVersionBits | MSG_REQUEST_CONFIG, bodyLength);
    MacTextToBytes(mac, packet->mac);
    CopyTextIfFits(packet->szIP, ip);
    packet->nPort = kDevicePort;

    // Armed before the request leaves, so an immediate answer is not lost.
    control->SetWaitMacAndCrc(mac, 0);
    CMacProtoControl::GetInstance()->SendToAll(packet.get());

    auto report = std::make_unique<REPORT_CONFIG_MSG_T>();
    CUiWait wait(this);
    const bool arrived = wait.Poll([&] { return control->GetWaitReport(report.get()); }, kReportPollAttempts, kReportPollStep);
    if (wait.CloseRequested())
        return; // the window is closing: nothing more to show
    if (!arrived) {
        ShowMessageDlg(u"Getting device configurations failed.", u"LanSeeker", 0);
        return;
    }
    REPORT_CONFIG_MSG_T* const panelRecord = m_pSettingDlg->m_pConfigMsg;
    m_pSettingDlg->m_pConfigMsg = report.get();
    m_pSettingDlg->m_strDeviceMac = mac;
    m_pSettingDlg->m_strDeviceIp = ip;
    m_pSettingDlg->ShowdateDevices();
    m_pSettingDlg->m_pConfigMsg = panelRecord; // the panel reads the report only in ShowdateDevices
    m_pSettingDlg->show();
    m_pSettingDlg->raise();
    GetDlgItem(this, IDC_BUTTON_DEVICEINFO)->hide();
}
