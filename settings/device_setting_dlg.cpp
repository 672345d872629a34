// The device settings panel; see device_setting_dlg.h. The operations behind Update, Reboot and
// Reset live in device_setting_ops.cpp.
#include "settings/device_setting_dlg.h"

#include "base/log.h"
#include "base/wide_text.h"
#include "controls/center_edit.h"
#include "controls/check_button.h"
#include "controls/control_colors.h"
#include "controls/dialog_keys.h"
#include "controls/draw_resources.h"
#include "controls/img_button.h"
#include "controls/transparent_static.h"
#include "controls/typed_length_limit.h"
#include "controls/ui_image.h"
#include "core/address_input_check.h"
#include "core/control.h"
#include "settings/device_setting_template.h"
#include "settings/device_web_page.h"
#include "settings/show_message_dlg.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

// The counter is global, not per panel, so a second panel's password field is never cleared on
// focus.
int g_nPasswordFocusCount = 0;

namespace {

// This is the most characters a user may type into any of the seven visible edits.
constexpr int kEditInputLimit = 20;
constexpr int kActionTextOffset = 26;
// These are LAN type values as the device reports them. ShowdateDevices compares the whole item
// value against them, so any other value leaves the switch and the address edits as they were.
constexpr char16_t kLanTypeStatic[] = u"2";
constexpr char16_t kLanTypeDhcp[] = u"0";

constexpr DLG_LABEL_BUDDY_T kLabelBuddies[] = {
    {u"DHCP", IDC_CHECK_DHCP},
    {u"IP Address", IDC_EDIT_IP},
    {u"Gateway", IDC_EDIT_GATEWAY},
    {u"Subnet Mask", IDC_EDIT_NETMASK},
    {u"Primary DNS", IDC_EDIT_DNS1},
    {u"Secondary DNS", IDC_EDIT_DNS2},
    {u"User Name", IDC_EDIT_USER},
    {u"Password", IDC_EDIT_PASSWORD},
};
// Buttons take their names from their captions; these show none, and the switch reads no buddy.
constexpr DLG_ITEM_NAME_T kItemNames[] = {
    {IDC_CHECK_DHCP, u"DHCP"},
    {IDC_BUTTON_HIDE, u"Hide device settings"},
};

// What follows the first '=' of an item "key=value"; a text without '=' is used whole.
std::u16string ItemValue(std::u16string_view item)
{
    const std::size_t equals = item.find(u'=');
    return std::u16string(equals == std::u16string_view::npos ? item : item.substr(equals + 1));
}

} // namespace

CDeviceSettingDlg::CDeviceSettingDlg(QWidget* parent)
    : QDialog(parent)
    , m_ownedConfig(std::make_unique<REPORT_CONFIG_MSG_T>())
{
    // Unless a caller re-points m_pConfigMsg, ShowdateDevices reads the value-initialised config
    // made above.
    m_pConfigMsg = m_ownedConfig.get();
    setWindowFlags(parent != nullptr ? Qt::Widget : Qt::Dialog | Qt::FramelessWindowHint);
    CreateSharedDrawingResources();
    UseSharedBackground(this);
    RealizeDialogTemplate(this, g_dlgDeviceSetting);
    setAccessibleName(QStringLiteral("Device settings"));
    SetDlgLabelBuddies(this, kLabelBuddies);
    SetDlgItemNames(this, kItemNames);
    // These four pointers are fetched once and used without null checks, so the template must hold
    // these ids with these kinds.
    m_pDhcpButton = GetDlgItemAs<CCheckButton>(this, IDC_CHECK_DHCP);
    m_pLanTypeEdit = GetDlgItemAs<QLineEdit>(this, IDC_EDIT_LAN_TYPE);
    m_pUserEdit = GetDlgItemAs<QLineEdit>(this, IDC_EDIT_USER);
    m_pPasswordEdit = GetDlgItemAs<QLineEdit>(this, IDC_EDIT_PASSWORD);
    // The panel filters the password edit's events so that eventFilter sees its focus-in.
    m_pPasswordEdit->installEventFilter(this);

    connect(m_pDhcpButton, &QAbstractButton::clicked, this, &CDeviceSettingDlg::OnBnClickedCheckDhcp);
    // This wires an image button's click to a handler of this panel. &QDialog::reject fits the
    // pointer type because the panel derives from QDialog.
    const auto onClick = [this](int id, void (CDeviceSettingDlg::*handler)()) {
        connect(GetDlgItemAs<CImgButton>(this, id), &QAbstractButton::clicked, this, handler);
    };
    onClick(IDC_BUTTON_UPDATE, &CDeviceSettingDlg::OnBnClickedButtonUpdate);
    onClick(IDC_BUTTON_BROWSER, &CDeviceSettingDlg::OnBnClickedButtonBrowser);
    onClick(IDC_BUTTON_REBOOT, &CDeviceSettingDlg::OnBnClickedButtonReboot);
    onClick(IDC_BUTTON_RESET, &CDeviceSettingDlg::OnBnClickedButtonReset);
    // The hide tab cancels, which hides the panel without destroying it.
    onClick(IDC_BUTTON_HIDE, &QDialog::reject);
    new CEnterEscapeGuard(this);
    hide();
}

// The callback set in OnInitDialog captures this, so it must be cleared before any member is
// destroyed.
CDeviceSettingDlg::~CDeviceSettingDlg()
{
    // First of all: no reply may reach the exchange once it is going.
    CControl::GetInstance()->SetAuthAckCallback({});
}

// The order is IP, gateway, mask, DNS 1, DNS 2. UpdateData, PutAddressStringsIntoEdits and
// CheckInput pair index i with the matching string by this order.
std::array<QLineEdit*, 5> CDeviceSettingDlg::AddressEdits() const
{
    return {GetDlgItemAs<QLineEdit>(this, IDC_EDIT_IP), GetDlgItemAs<QLineEdit>(this, IDC_EDIT_GATEWAY),
        GetDlgItemAs<QLineEdit>(this, IDC_EDIT_NETMASK), GetDlgItemAs<QLineEdit>(this, IDC_EDIT_DNS1),
        GetDlgItemAs<QLineEdit>(this, IDC_EDIT_DNS2)};
}

bool CDeviceSettingDlg::OnInitDialog()
{
    UpdateData(false);
    m_strReportedUser.clear();
    m_strReportedPassword.clear();
    // The switch is reset before ShowdateDevices reloads. If the reported LAN type is neither "2"
    // nor "0", the switch therefore stays unchecked.
    m_pDhcpButton->m_bChecked = false;
    m_pDhcpButton->update();
    SetUpAppearance();
    ShowdateDevices();
    // The control core calls this on its worker thread with its lock held, and that lock is not
    // re-entrant: the callback must only compare and store, never call into the control core,
    // wait or show anything (CAuthExchange::OnAuthenticateAck does just that).
    CControl::GetInstance()->SetAuthAckCallback([this](COMMON_ACK_T* ack) { OnAuthenticateAck(ack); });
    return true;
}

void CDeviceSettingDlg::SetUpAppearance()
{
    GetDlgItemAs<CTransparentStatic>(this, IDC_STATIC_LINE)->SetImage(UiImagePath(u"StaticDeviceLine.png"));
    // The panel's colour handling draws the Update caption larger than the other three.
    const struct {
        int id;
        const char16_t* image;
        const QFont& font;
    } actions[] = {
        {IDC_BUTTON_UPDATE, u"ButtonUpdate", g_fontArial24},
        {IDC_BUTTON_BROWSER, u"ButtonBrowser", g_fontArial20},
        {IDC_BUTTON_REBOOT, u"ButtonReboot", g_fontArial20},
        {IDC_BUTTON_RESET, u"ButtonReset", g_fontArial20},
    };
    // Each action button gets "<stem>Inactive.png" and "<stem>Active.png", such as
    // ButtonUpdateInactive.png. It also gets white text in both states and the same text offset.
    for (const auto& action : actions) {
        auto* button = GetDlgItemAs<CImgButton>(this, action.id);
        button->SetInactiveImage(UiImagePath(std::u16string(action.image) + u"Inactive.png"));
        button->SetActiveImage(UiImagePath(std::u16string(action.image) + u"Active.png"));
        button->setFont(action.font);
        button->m_clrActiveText = kColorWhite;
        button->m_clrInactiveText = kColorWhite;
        button->m_nTextOffset = kActionTextOffset;
        button->update();
    }
    auto* hideTab = GetDlgItemAs<CImgButton>(this, IDC_BUTTON_HIDE);
    hideTab->SetInactiveImage(UiImagePath(u"ButtonHideInactive.png"));
    hideTab->SetActiveImage(UiImagePath(u"ButtonHideActive.png"));

    // The hidden LAN type edit is left out, so only the seven edits the user sees are styled and
    // limited.
    std::array<QLineEdit*, 7> visibleEdits{};
    const std::array<QLineEdit*, 5> addressEdits = AddressEdits();
    std::copy(addressEdits.begin(), addressEdits.end(), visibleEdits.begin());
    visibleEdits[5] = m_pUserEdit;
    visibleEdits[6] = m_pPasswordEdit;
    for (QLineEdit* edit : visibleEdits) {
        StyleEditText(edit, g_fontArial20);
        // Only typing is limited: values from a device's report are shown whole.
        LimitTypedLength(edit, kEditInputLimit);
        CenterEditTextVertically(edit);
    }
    // Labels stay clear of the hide tab at the left edge.
    const int labelsMinLeft = hideTab->geometry().right() + 4;
    // findChildren searches recursively, so every QLabel under the panel is styled, including
    // labels nested inside other controls.
    for (QLabel* label : findChildren<QLabel*>())
        StyleStaticText(label, g_fontArial18, kColorBlack, labelsMinLeft);
}

// Both directions walk one table, so a field added for one direction cannot be missed in the
// other. The hidden LAN type edit is bound too.
void CDeviceSettingDlg::UpdateData(bool saveFromControls)
{
    const std::array<QLineEdit*, 5> addressEdits = AddressEdits();
    const std::array<std::pair<QLineEdit*, std::u16string*>, 8> bindings = {{
        {m_pLanTypeEdit, &m_strLanType},
        {addressEdits[0], &m_strStaticIp},
        {addressEdits[1], &m_strGateway},
        {addressEdits[2], &m_strSubnetMask},
        {addressEdits[3], &m_strPrimaryDns},
        {addressEdits[4], &m_strSecondaryDns},
        {m_pUserEdit, &m_strUser},
        {m_pPasswordEdit, &m_strPassword},
    }};
    for (const auto& [edit, text] : bindings) {
        if (saveFromControls)
            *text = edit->text().toStdU16String();
        else
            edit->setText(QString::fromStdU16String(*text));
    }
}

// Unlike UpdateData(false), this leaves the user and password edits alone, so a typed login
// survives a press of the DHCP switch.
void CDeviceSettingDlg::PutAddressStringsIntoEdits()
{
    m_pLanTypeEdit->setText(QString::fromStdU16String(m_strLanType));
    const std::array<QLineEdit*, 5> edits = AddressEdits();
    const std::array<const std::u16string*, 5> texts
        = {&m_strStaticIp, &m_strGateway, &m_strSubnetMask, &m_strPrimaryDns, &m_strSecondaryDns};
    for (std::size_t i = 0; i < edits.size(); ++i)
        edits[i]->setText(QString::fromStdU16String(*texts[i]));
}

void CDeviceSettingDlg::SetAddressEditsEnabled(bool enabled)
{
    for (QLineEdit* edit : AddressEdits())
        edit->setEnabled(enabled);
}

bool CDeviceSettingDlg::IsDhcpChecked() const
{
    return m_pDhcpButton->m_bChecked;
}

void CDeviceSettingDlg::ShowdateDevices()
{
    const std::array<std::u16string*, 8> targets = {&m_strLanType, &m_strStaticIp, &m_strGateway, &m_strSubnetMask,
        &m_strPrimaryDns, &m_strSecondaryDns, &m_strUser, &m_strPassword};
    // Items 0 to 7 fill the eight strings in the order of targets. Only the text after each item's
    // first '=' is kept.
    for (std::size_t i = 0; i < targets.size(); ++i)
        *targets[i] = ItemValue(FieldView(m_pConfigMsg->module.szItem[i]));

    LogDebug(u"%s: DHCP=%s,IP=%s,GW=%s,NETMASK=%s,DNS1=%s,DNS2=%s", u"CDeviceSettingDlg::ShowdateDevices",
        m_strLanType.c_str(), m_strStaticIp.c_str(), m_strGateway.c_str(), m_strSubnetMask.c_str(),
        m_strPrimaryDns.c_str(), m_strSecondaryDns.c_str());

    // Only an exact match counts. A value such as "1" takes neither branch, so the edits keep
    // their enabled state and the switch keeps its last value.
    if (m_strLanType == kLanTypeStatic) {
        SetAddressEditsEnabled(true);
        m_pDhcpButton->m_bChecked = false;
        m_pDhcpButton->update();
    } else if (m_strLanType == kLanTypeDhcp) {
        SetAddressEditsEnabled(false);
        m_pDhcpButton->m_bChecked = true;
        m_pDhcpButton->update();
    }
    // Only the LAN type and address edits are written here. The user and password strings are
    // stored but not put into their edits.
    PutAddressStringsIntoEdits();
    // This keeps the login as reported. While the typed login still equals it, ConfirmUser skips
    // the device check.
    m_strReportedUser = m_strUser;
    m_strReportedPassword = m_strPassword;
}

void CDeviceSettingDlg::OnBnClickedCheckDhcp()
{
    // The button has already toggled itself on the press.
    if (m_pDhcpButton->m_bChecked) {
        PutAddressStringsIntoEdits();
        SetAddressEditsEnabled(false);
    } else {
        SetAddressEditsEnabled(true);
    }
}

void CDeviceSettingDlg::OnSetfocusEditPassword()
{
    // Because of the post-increment, only the first focus-in in the process sees 0 and clears the
    // field. Later focus-ins keep the text.
    if (g_nPasswordFocusCount++ == 0)
        m_pPasswordEdit->clear();
    // Masking is set on each focus-in. Before the first one, the edit keeps the echo mode it was
    // created with.
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
}

void CDeviceSettingDlg::paintEvent(QPaintEvent* event)
{
    // The base paint runs first so the border is drawn over the background.
    QDialog::paintEvent(event);
    // A thin edge sets the panel off from the list it lies over.
    QPainter painter(this);
    painter.setPen(QColor(160, 190, 210));
    // The adjustment keeps the 1-pixel outline inside the widget: on a 300×400 panel it runs from
    // (0,0) to (299,399).
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool CDeviceSettingDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only the password edit's focus-in is handled. The event is still handed to the base filter
    // rather than consumed, so the edit takes focus as normal.
    if (watched == m_pPasswordEdit && event->type() == QEvent::FocusIn)
        OnSetfocusEditPassword();
    return QDialog::eventFilter(watched, event);
}

// This reads the strings, not the edits, so callers must call UpdateData(true) first, as
// OnBnClickedButtonUpdate does. Each value goes to AddressInputProblem along with whether its edit
// is enabled.
bool CDeviceSettingDlg::CheckInput()
{
    const std::array<QLineEdit*, 5> edits = AddressEdits();
    const std::array<const std::u16string*, 5> texts
        = {&m_strStaticIp, &m_strGateway, &m_strSubnetMask, &m_strPrimaryDns, &m_strSecondaryDns};
    std::array<AddressFieldInput, kAddressFieldCount> fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        fields[i] = {*texts[i], edits[i]->isEnabled()};
    const std::optional<std::u16string> problem = AddressInputProblem(fields);
    if (!problem)
        return true;
    // Type 48 selects the single-OK layout of the message dialog.
    ShowMessageDlg(*problem, u"Setting Device Error", 48);
    return false;
}

void CDeviceSettingDlg::OnBnClickedButtonBrowser()
{
    // This opens the address the device was listed with, not the one typed in the form.
    OpenDeviceWebPage(m_strDeviceIp);
}
