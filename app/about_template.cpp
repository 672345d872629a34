// Template 135: the About dialog, in dialog units.
#include "app/about_template.h"

namespace {

constexpr DLG_ITEM_T kItems[] = {
    {IDC_ABOUT_HEADER, DlgItemKind::TransparentStatic, u"About", 0, 0, 406, 24, kDlgStyleNone},
    {IDC_ABOUT_CLOSE, DlgItemKind::ImgButton, u"", 376, 0, 30, 24, kDlgStyleNone},
    {-1, DlgItemKind::Static, u"Version:", 81, 44, 59, 23, kDlgStyleRight},
    {IDC_ABOUT_VERSION, DlgItemKind::TransparentStatic, u"", 161, 41, 126, 23, kDlgStyleNone},
    {-1, DlgItemKind::Static, u"Web:", 89, 75, 51, 19, kDlgStyleRight},
    // Wide enough for the whole address in the link's 24-pixel font.
    {IDC_ABOUT_LINK, DlgItemKind::HyperLink, kLanSeekerWebAddress, 161, 71, 220, 23, kDlgStyleNone},
    {IDC_ABOUT_OK, DlgItemKind::ImgButton, u"OK", 139, 127, 101, 24, kDlgStyleDefault},
};

} // namespace

const DLG_TEMPLATE_T g_dlgAbout = {135, 406, 181, kItems};
