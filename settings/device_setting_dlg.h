// The side panel with one device's network settings: DHCP, addresses, web login, and the
// Update, Browser, Reboot and Reset buttons.
#pragma once

#include "core/device_operations.h"
#include "protocol/records.h"

#include <QDialog>

#include <array>
#include <memory>
#include <string>

class CCheckButton;
class CImgButton;
class CUiWait;
class QLineEdit;

// Password focus events in this run; only the first one clears the field. Tests that share one
// process set it back to 0.
extern int g_nPasswordFocusCount;

class CDeviceSettingDlg : public QDialog {
    Q_OBJECT
public:
    // With a parent the panel is a frameless child laid over that window; without one it is a
    // frameless window of its own.
    explicit CDeviceSettingDlg(QWidget* parent = nullptr);
    ~CDeviceSettingDlg() override;

    bool OnInitDialog();
    // Fills the form from *m_pConfigMsg (items by position: LAN type, IP, gateway, mask, DNS 1,
    // DNS 2, web user, web password).
    void ShowdateDevices();
    void OnBnClickedCheckDhcp();
    void OnSetfocusEditPassword();
    // True when the enabled address fields hold valid values; otherwise tells the user which
    // field is wrong.
    bool CheckInput();
    void OnBnClickedButtonBrowser();
    // Each operation proves the web login first (ConfirmUser), then asks, sends and reports.
    void OnBnClickedButtonUpdate();
    void OnBnClickedButtonReboot();
    void OnBnClickedButtonReset();
    // True when the user may go on: the login equals the reported one, or the device accepts it.
    // Its waits run through `wait`; after a close of the window during them it is false and
    // shows nothing.
    bool ConfirmUser(CUiWait& wait);
    // Worker thread, control core's lock held: hands the reply to the exchange, which only
    // compares tokens and stores the outcome.
    void OnAuthenticateAck(COMMON_ACK_T* ack);

    // Data exchange between the form strings and the edits: true reads the edits.
    void UpdateData(bool saveFromControls);
    bool IsDhcpChecked() const;

    std::u16string m_strDeviceMac;
    std::u16string m_strDeviceIp;
    // Read only during ShowdateDevices; points at m_ownedConfig unless the caller re-points it.
    REPORT_CONFIG_MSG_T* m_pConfigMsg;

    std::u16string m_strLanType;
    std::u16string m_strStaticIp;
    std::u16string m_strGateway;
    std::u16string m_strSubnetMask;
    std::u16string m_strPrimaryDns;
    std::u16string m_strSecondaryDns;
    std::u16string m_strUser;
    std::u16string m_strPassword;
    std::u16string m_strReportedUser;
    std::u16string m_strReportedPassword;
    // The token and outcome of the latest Authenticate request.
    CAuthExchange m_authExchange;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SetUpAppearance();
    void SetAddressEditsEnabled(bool enabled);
    void PutAddressStringsIntoEdits();
    std::array<QLineEdit*, 5> AddressEdits() const;
    DEVICE_TARGET_T Target(const std::u16string& ip) const { return {m_strDeviceMac, ip}; }
    struct REMOTE_OPERATION_T;
    void RunRemoteOperation(const REMOTE_OPERATION_T& operation);

    std::unique_ptr<REPORT_CONFIG_MSG_T> m_ownedConfig;
    CCheckButton* m_pDhcpButton = nullptr;
    QLineEdit* m_pLanTypeEdit = nullptr;
    QLineEdit* m_pUserEdit = nullptr;
    QLineEdit* m_pPasswordEdit = nullptr;
};
