// The main window as a user sees it, offscreen: a few devices, the list with a selected row.
#include "main_window_shots.h"

#include "app/lanseeker_dlg.h"
#include "app/lanseeker_template.h"
#include "app/main_window_layout.h"
#include "base/wide_text.h"
#include "controls/my_list_ctrl.h"
#include "core/control.h"
#include "settings/device_setting_dlg.h"
#include "settings/device_setting_template.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTimer>

namespace {

void ReportDevices()
{
    struct DEVICE_T {
        const char16_t* ip;
        const char16_t* mac;
        const char16_t* model;
        const char16_t* room;
    };
    const DEVICE_T devices[] = {
        {u"198.18.0.11", u"025E00000A01", u"ASTER DOOR", u"0101"},
        {u"198.18.0.12", u"025E00000A02", u"BERYL PANEL 7", u"0102"},
        {u"198.18.0.13", u"025E00000A03", u"ASTER GATE", u"0007"},
        {u"198.18.0.14", u"025E00000A04", u"BERYL INDOOR PANEL", u"1E5"},
        {u"198.18.0.15", u"025E00000A05", u"CORAL LIFT", u"2024-01-05"},
    };
    CControl* control = CControl::GetInstance();
    control->ClearDeviceList();
    for (const DEVICE_T& device : devices) {
        DEVICE_ITEM_T item{};
        CopyTextIfFits(item.szIP, device.ip);
        CopyTextIfFits(item.szMAC, device.mac);
        CopyTextIfFits(item.szModel, device.model);
        CopyTextIfFits(item.szDeviceID, device.room);
        CopyTextIfFits(item.szFirmware, u"114.2.0.7");
        control->UpdateDevice(&item);
    }
}

// Presses Tab `count` times wherever the focus is.
void Tab(int count)
{
    for (int i = 0; i < count; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(QApplication::focusWidget(), &press);
    }
}

void ShootFocusMarks(CLanSeekerDlg& window, const std::function<void(QWidget*, const QString&)>& save)
{
    window.activateWindow();
    QCoreApplication::processEvents();
    Tab(1);
    save(&window, QStringLiteral("main_window_focus_search"));
    Tab(3);
    save(&window, QStringLiteral("main_window_focus_list"));
    Tab(1);
    save(&window, QStringLiteral("main_window_focus_panel"));
}

void ShootRowMenu(CLanSeekerDlg& window, const std::function<void(QWidget*, const QString&)>& save)
{
    QTimer::singleShot(100, [&save] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            save(menu, QStringLiteral("row_menu"));
            menu->close();
        }
    });
    window.ShowRowMenu(1, window.mapToGlobal(QPoint(400, 240)));
}

} // namespace

void ShootMainWindow(const std::function<void(QWidget*, const QString&)>& save)
{
    ReportDevices();
    CLanSeekerDlg window;
    window.InitWindow();
    window.show();
    window.UpdateDeviceList();
    window.UpdateDeviceList();
    window.DeviceList()->SelectRow(1);
    QCoreApplication::processEvents();
    save(&window, QStringLiteral("main_window"));
    // The panel as a row click leaves it, with the side tab gone.
    window.SettingDlg()->show();
    GetDlgItem(&window, IDC_BUTTON_DEVICEINFO)->hide();
    save(&window, QStringLiteral("main_window_panel"));
    ShootFocusMarks(window, save);
    ShootRowMenu(window, save);
    // Larger, and at the smallest size with the panel scrolled to its last buttons.
    window.resize(1600, 1000);
    save(&window, QStringLiteral("main_window_large"));
    window.resize(CMainWindowLayout::MinimumSize());
    window.SettingDlg()->show();
    GetDlgItem(window.SettingDlg(), IDC_BUTTON_RESET)->setFocus(Qt::TabFocusReason);
    if (auto* area = window.findChild<QScrollArea*>())
        area->ensureWidgetVisible(GetDlgItem(window.SettingDlg(), IDC_BUTTON_RESET));
    save(&window, QStringLiteral("main_window_minimum"));
    CControl::GetInstance()->ClearDeviceList();
}
