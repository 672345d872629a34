// Template 102: the main window, in dialog units.
#include "app/lanseeker_template.h"

namespace {

// Each entry gives an id, a kind, a caption, then left, top, width and height in dialog units, and
// a style. The entries fit the 748 by 459 window: the header spans 0 to 748, the close button ends
// at 717 + 30 = 747, the status strip ends at 450 + 9 = 459, and the hidden panel area ends at 26
// + 432 = 458.
constexpr DLG_ITEM_T kItems[] = {
    {IDC_STATIC_HEADER, DlgItemKind::TransparentStatic, u"", 0, 0, 748, 27, kDlgStyleNone},
    {IDC_BUTTON_LOGO, DlgItemKind::ImgButton, u"", 10, 4, 20, 17, kDlgStyleDisabled},
    {IDC_STATIC_TITLE, DlgItemKind::TransparentStatic, u"Lan Seeker", 30, 5, 90, 13, kDlgStyleNone},
    {IDC_BUTTON_ABOUT, DlgItemKind::ImgButton, u"", 644, 0, 30, 24, kDlgStyleNone},
    {IDC_BUTTON_MINIMIZE, DlgItemKind::ImgButton, u"", 681, 0, 30, 24, kDlgStyleNone},
    {IDC_BUTTON_CLOSE, DlgItemKind::ImgButton, u"", 717, 0, 30, 24, kDlgStyleDefault},
    {IDC_STATIC_ONLINE_LABEL, DlgItemKind::Static, u"Online Device :", 9, 37, 82, 14, kDlgStyleNone},
    {IDC_STATIC_ONLINE_COUNT, DlgItemKind::Static, u"0", 103, 36, 76, 14, kDlgStyleNone},
    {IDC_EDIT_SEARCH, DlgItemKind::Edit, u"", 9, 55, 345, 21, kDlgStyleNone},
    {IDC_BUTTON_SEARCH, DlgItemKind::ImgButton, u"Search", 366, 53, 75, 23, kDlgStyleNone},
    {IDC_BUTTON_REFRESH, DlgItemKind::ImgButton, u"Refresh", 448, 53, 100, 23, kDlgStyleNone},
    {IDC_BUTTON_EXPORT, DlgItemKind::ImgButton, u"Export", 634, 52, 100, 23, kDlgStyleNone},
    {IDC_LIST_DEVICES, DlgItemKind::ListCtrl, u"", 10, 90, 720, 360, kDlgStyleNone},
    // In the strip under the list that was bare before it came.
    {IDC_STATIC_HEALTH_STATUS, DlgItemKind::Static, u"", 10, 450, 720, 9, kDlgStyleNone},
    {IDC_BUTTON_DEVICEINFO, DlgItemKind::ImgButton, u"", 736, 215, 12, 75, kDlgStyleNone},
    {IDC_STATIC_PANEL_AREA, DlgItemKind::GroupBox, u"", 458, 26, 289, 432, kDlgStyleHidden},
};

} // namespace

// Template id 102, a window 748 wide and 459 high in dialog units, laid out from kItems.
const DLG_TEMPLATE_T g_dlgLanSeeker = {102, 748, 459, kItems};
