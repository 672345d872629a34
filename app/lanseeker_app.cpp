// Application start-up; see lanseeker_app.h.
#include "app/lanseeker_app.h"

#include "app/app_icon.h"
#include "app/lanseeker_dlg.h"
#include "app/single_instance.h"
#include "base/privileges.h"
#include "controls/draw_resources.h"
#include "core/privileged_start.h"
#include "settings/show_message_dlg.h"

#include <QApplication>
#include <QCoreApplication>

int CLanSeekerApp::InitInstance(int argc, char** argv, const PrivilegedOpenOutcome& opened)
{
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LanSeeker"));
    QApplication::setWindowIcon(LanSeekerIcon());

    CSingleInstance instance;
    const CSingleInstance::LockResult lock = instance.Acquire();
    if (lock == CSingleInstance::LockResult::HeldByAnotherCopy) {
        // The running copy comes forward if it is far enough along to listen; either way this
        // copy ends without a window of its own.
        CSingleInstance::AskRunningCopyToRaise();
        return 0;
    }

    if (!opened.Succeeded()) {
        InstallMessageDlgHook();
        ReportOpenFailure(opened);
    }
    CreateSharedDrawingResources();
    CLanSeekerDlg dialog;
    dialog.OnInitDialog();
    // Without the lock another copy may own the socket name; it is left alone.
    if (lock == CSingleInstance::LockResult::Acquired)
        instance.Listen([&dialog] { dialog.RestoreAndRaise(); });
    dialog.FitToScreen();
    dialog.show();
    dialog.exec();
    // The engine's worker, tick and receive threads run until the process ends. Nothing may be
    // torn down under them (the windows they report to, static objects, the crypto library's
    // exit-time clean-up), so the process ends here without any of that.
    rights::EndProcess(0);
}
