// Template and control ids of the confirmation dialog.
#include "settings/confirm_dlg.h"

namespace {
// The OK with id 1 starts hidden. The base dialog shows it with Cancel for type 4, and shows the
// single OK 1039 for types 0 and 48.
constexpr DLG_ITEM_T kConfirmItems[] = {
    {1036, DlgItemKind::TransparentStatic, u"", 0, 0, 410, 25, kDlgStyleNone},
    {1037, DlgItemKind::Static, u"", 0, 48, 410, 44, kDlgStyleCenter},
    {1038, DlgItemKind::ImgButton, u"", 382, 0, 28, 25, kDlgStyleNone},
    {1, DlgItemKind::ImgButton, u"OK", 258, 116, 100, 24, kDlgStyleHidden},
    {2, DlgItemKind::ImgButton, u"Cancel", 40, 116, 102, 24, kDlgStyleNone},
    {1039, DlgItemKind::ImgButton, u"OK", 146, 118, 102, 24, kDlgStyleNone},
};
constexpr DLG_TEMPLATE_T kConfirmTemplate = {133, 410, 164, kConfirmItems};
// These ids pick out the header, message, close, OK, Cancel and single OK items of the template
// above.
constexpr MESSAGE_DLG_IDS_T kConfirmIds = {1036, 1037, 1038, 1, 2, 1039};
} // namespace

CConfirmDlg::CConfirmDlg()
    : CMessageDlgBase(kConfirmTemplate, kConfirmIds)
{
}
