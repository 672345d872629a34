// The plain message box (template 134): a message with one OK.
#pragma once

#include "settings/message_dlg_base.h"

class CMyMessageBox : public CMessageDlgBase {
    Q_OBJECT
public:
    CMyMessageBox();
};
