// What the confirmation dialog and the message box share: a header with the caption and a close
// button, the message, and either one centred OK or OK and Cancel.
#pragma once

#include "controls/dialog_template.h"

#include <QDialog>

#include <string>

struct MESSAGE_DLG_IDS_T {
    int nHeader;
    int nMessage;
    int nClose;
    int nOk;
    int nCancel;
    int nSingleOk;
};

class CMessageDlgBase : public QDialog {
    Q_OBJECT
public:
    // Ends with QDialog::Accepted (1) for OK, QDialog::Rejected (0) otherwise.
    int DoModal();
    // Applies images, fonts, colours, the visibility by m_nType and the texts; DoModal runs it.
    void OnInitDialog();

    int m_nType = 4;
    std::u16string m_strText;
    std::u16string m_strCaption;

    const MESSAGE_DLG_IDS_T& Ids() const { return m_ids; }

protected:
    CMessageDlgBase(const DLG_TEMPLATE_T& dlgTemplate, const MESSAGE_DLG_IDS_T& ids);

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    MESSAGE_DLG_IDS_T m_ids;
};
