// The confirmation dialog (template 133): questions with OK and Cancel, and notices with one OK.
#pragma once

#include "settings/message_dlg_base.h"

class CConfirmDlg : public CMessageDlgBase {
    Q_OBJECT
public:
    CConfirmDlg();
};
