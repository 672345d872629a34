// The main window with two devices, the settings panel open and a message dialog beside it,
// sized for its screen as the program does, for a screen reader's view of them
// (tests/a11y/a11y_test.sh). Sends nothing: the engine is not started. Prints "ready" once
// everything is shown and runs until it is ended.
#include "app/lanseeker_dlg.h"
#include "settings/device_setting_dlg.h"
#include "settings/my_message_box.h"
#include "tests/support/reported_device.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ReportTestDevice(u"198.18.1.10", u"0011223344AA", u"ASTER DOOR");
    ReportTestDevice(u"198.18.1.11", u"0011223344AB", u"BERYL PANEL 7");
    CLanSeekerDlg window;
    window.InitWindow();
    window.FitToScreen();
    window.show();
    window.UpdateDeviceList();
    window.UpdateDeviceList();
    window.SettingDlg()->show();

    CMyMessageBox message;
    message.m_nType = 0;
    message.m_strCaption = u"Export";
    message.m_strText = u"Exporting succeeded.";
    message.OnInitDialog();
    message.show();

    QTimer::singleShot(500, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return app.exec();
}
