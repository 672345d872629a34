// Template and control ids of the plain message box.
#include "settings/my_message_box.h"

namespace {
constexpr DLG_ITEM_T kMessageBoxItems[] = {
    {1048, DlgItemKind::TransparentStatic, u"", 0, 0, 442, 25, kDlgStyleNone},
    {1047, DlgItemKind::Static, u"", 0, 48, 442, 48, kDlgStyleCenter},
    {1046, DlgItemKind::ImgButton, u"", 410, 0, 32, 25, kDlgStyleNone},
    {1042, DlgItemKind::ImgButton, u"OK", 308, 127, 100, 25, kDlgStyleNone},
    {1043, DlgItemKind::ImgButton, u"Cancel", 19, 126, 104, 24, kDlgStyleNone},
    {1044, DlgItemKind::ImgButton, u"OK", 164, 122, 106, 26, kDlgStyleNone},
};
constexpr DLG_TEMPLATE_T kMessageBoxTemplate = {134, 442, 174, kMessageBoxItems};
// The Cancel button has no handler here: with type 0 it is never visible.
constexpr MESSAGE_DLG_IDS_T kMessageBoxIds = {1048, 1047, 1046, 1042, 1043, 1044};
} // namespace

CMyMessageBox::CMyMessageBox()
    : CMessageDlgBase(kMessageBoxTemplate, kMessageBoxIds)
{
}
