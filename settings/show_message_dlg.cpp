// The message entry point of the application.
#include "settings/show_message_dlg.h"

#include "base/message_hook.h"
#include "base/wide_text.h"
#include "settings/confirm_dlg.h"
#include "settings/my_message_box.h"
#include "settings/system_message_box.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <cstdio>

namespace {
int RunMessageDialog(CMessageDlgBase& dialog, const std::u16string& text, const std::u16string& caption, int type)
{
    dialog.m_nType = type;
    dialog.m_strText = text;
    dialog.m_strCaption = caption;
    return dialog.DoModal() == QDialog::Accepted ? 1 : 0;
}
} // namespace

int ShowMessageDlg(const std::u16string& text, const std::u16string& caption, int type)
{
    if (type == kMsgTypeOk) {
        CMyMessageBox box;
        return RunMessageDialog(box, text, caption, type);
    }
    if (type == kMsgTypeOkCancel || type == kMsgTypeNotice) {
        CConfirmDlg dialog;
        return RunMessageDialog(dialog, text, caption, type);
    }
    return ShowSystemMessageBox(QString::fromStdU16String(text), QString::fromStdU16String(caption), type);
}

void InstallMessageDlgHook()
{
    SetMessageDlgHook([](const std::u16string& text, const std::u16string& caption, int type) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) {
            // No windows can exist yet: say it on standard error, and nobody has said yes.
            std::fprintf(stderr, "%s: %s\n", Utf16ToUtf8(caption).c_str(), Utf16ToUtf8(text).c_str());
            return 0;
        }
        if (QThread::currentThread() == app->thread())
            return ShowMessageDlg(text, caption, type);
        // Windows live on the interface thread only; another thread waits there for the answer.
        int answer = 0;
        QMetaObject::invokeMethod(
            app, [&] { answer = ShowMessageDlg(text, caption, type); }, Qt::BlockingQueuedConnection);
        return answer;
    });
}
