// Device information retrieval: a click on a row asks that device for its configuration and
// opens the settings panel with the report.
#include "app/lanseeker_dlg.h"

#include "app/device_list_rows.h"
#include "app/lanseeker_template.h"
#include "base/log.h"
#include "base/wide_text.h"
#include "controls/img_button.h"
#include "controls/my_list_ctrl.h"
#include "controls/ui_wait.h"
#include "core/control.h"
#include "core/device_config_request.h"
#include "settings/device_setting_dlg.h"
#include "settings/show_message_dlg.h"

#include <chrono>
#include <memory>

namespace {

// Two seconds for the report, looked for every 100 ms.
constexpr int kReportPollAttempts = 20;
constexpr std::chrono::milliseconds kReportPollStep{100};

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

    if (!SendDeviceInfoRequest({mac, ip}, u"CLanSeekerDlg::OnBnClickedButtonDeviceinfo"))
        return;

    CControl* control = CControl::GetInstance();
    auto report = std::make_unique<REPORT_CONFIG_MSG_T>();
    CUiWait wait(this);
    const bool arrived
        = wait.Poll([&] { return control->GetWaitReport(report.get()); }, kReportPollAttempts, kReportPollStep);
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
