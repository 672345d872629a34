// Template 129: the device settings panel, in dialog units.
#include "settings/device_setting_template.h"

namespace {

// Every edit in the template uses this one style, so the address and login edits share their
// alignment in a single place.
constexpr unsigned kCentredEdit = kDlgStyleCenter;

// Each edit is followed by its label. Labels carry id -1 because kLabelBuddies pairs them with
// their controls by text. The LAN type edit comes last, hidden and disabled, and only carries the
// reported type through UpdateData. The 16-wide hide tab sits at x 0.
constexpr DLG_ITEM_T kItems[] = {
    {IDC_CHECK_DHCP, DlgItemKind::CheckButton, u"", 103, 29, 58, 26, kDlgStyleNone},
    {-1, DlgItemKind::Static, u"DHCP", 60, 34, 36, 13, kDlgStyleRight},
    {IDC_EDIT_IP, DlgItemKind::Edit, u"", 103, 67, 174, 20, kCentredEdit},
    {-1, DlgItemKind::Static, u"IP Address", 13, 72, 83, 18, kDlgStyleRight},
    {IDC_EDIT_GATEWAY, DlgItemKind::Edit, u"", 103, 103, 174, 20, kCentredEdit},
    {-1, DlgItemKind::Static, u"Gateway", 13, 108, 83, 18, kDlgStyleRight},
    {IDC_EDIT_NETMASK, DlgItemKind::Edit, u"", 103, 139, 172, 20, kCentredEdit},
    {-1, DlgItemKind::Static, u"Subnet Mask", 13, 144, 83, 18, kDlgStyleRight},
    {IDC_EDIT_DNS1, DlgItemKind::Edit, u"", 103, 175, 173, 20, kCentredEdit},
    {-1, DlgItemKind::Static, u"Primary DNS", 13, 181, 83, 18, kDlgStyleRight},
    {IDC_EDIT_DNS2, DlgItemKind::Edit, u"", 103, 211, 172, 20, kCentredEdit},
    {-1, DlgItemKind::Static, u"Secondary DNS", 21, 217, 75, 18, kDlgStyleRight},
    {IDC_STATIC_LINE, DlgItemKind::TransparentStatic, u"", 23, 247, 259, 18, kDlgStyleNone},
    {IDC_EDIT_USER, DlgItemKind::Edit, u"", 103, 274, 174, 20, kCentredEdit},
    {-1, DlgItemKind::Static, u"User Name", 39, 279, 57, 16, kDlgStyleRight},
    {IDC_EDIT_PASSWORD, DlgItemKind::Edit, u"", 103, 310, 174, 20, kCentredEdit},
    {-1, DlgItemKind::Static, u"Password", 44, 315, 52, 16, kDlgStyleRight},
    {IDC_BUTTON_UPDATE, DlgItemKind::ImgButton, u"Update", 36, 358, 100, 24, kDlgStyleNone},
    {IDC_BUTTON_BROWSER, DlgItemKind::ImgButton, u"Browser", 164, 358, 100, 25, kDlgStyleNone},
    {IDC_BUTTON_REBOOT, DlgItemKind::ImgButton, u"Reboot", 34, 397, 101, 24, kDlgStyleNone},
    {IDC_BUTTON_RESET, DlgItemKind::ImgButton, u"Reset", 164, 395, 100, 25, kDlgStyleNone},
    {IDC_BUTTON_HIDE, DlgItemKind::ImgButton, u"", 0, 207, 16, 75, kDlgStyleNone},
    {IDC_EDIT_LAN_TYPE, DlgItemKind::Edit, u"", 116, 7, 171, 20, kDlgStyleHidden | kDlgStyleDisabled},
};

} // namespace

// The template is id 129, followed by the panel's width 288 and height 432 in dialog units.
const DLG_TEMPLATE_T g_dlgDeviceSetting = {129, 288, 432, kItems};
