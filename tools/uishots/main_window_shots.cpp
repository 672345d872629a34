// The main window as a user sees it, offscreen: a few devices, the list with a selected row.
#include "main_window_shots.h"

#include "app/lanseeker_dlg.h"
#include "app/lanseeker_template.h"
#include "app/main_window_layout.h"
#include "app/window_health.h"
#include "base/wide_text.h"
#include "controls/my_list_ctrl.h"
#include "core/control.h"
#include "settings/device_setting_dlg.h"
#include "settings/device_setting_template.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTimer>

#include <chrono>
#include <vector>

namespace {

// Clears the shared CControl device list and feeds five devices through UpdateDevice, which is the
// data the window reads when UpdateDeviceList runs. Every device gets firmware 114.2.0.7.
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
    // Only key presses are sent. Each press goes to whatever widget has focus at that moment, so
    // every Tab continues from where the previous one left the focus.
    for (int i = 0; i < count; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(QApplication::focusWidget(), &press);
    }
}

// The window is activated and events are processed first, so a focus widget exists for the first
// Tab. The Tab counts add up: the three pictures are taken after 1, 4 and 5 presses.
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
    // The timer is armed before ShowRowMenu is called, so the grab runs from the event loop while
    // the menu is up. It saves and closes whichever popup is active; if none is active by then,
    // nothing is saved.
    QTimer::singleShot(100, [&save] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            save(menu, QStringLiteral("row_menu"));
            menu->close();
        }
    });
    // The menu is asked for row 1 at the screen position of window point (400,240).
    window.ShowRowMenu(1, window.mapToGlobal(QPoint(400, 240)));
}

// The marks of device health: 0A02 silent for three rounds, 0A03 and 0A04 answering from one
// address, 0A05 outside the subnet of the adapter that heard it.
void ShootHealthMarks(CLanSeekerDlg& window, const std::function<void(QWidget*, const QString&)>& save)
{
    const auto sighting = [](const char* mac, const char* ip, const char* model, const char* room) {
        return HEALTH_SIGHTING_T{mac, ip, model, room, "114.2.0.7", "veth0", "198.18.0.1", 24};
    };
    std::vector<HEALTH_SIGHTING_T> everyone = {sighting("025E00000A01", "198.18.0.11", "ASTER DOOR", "0101"),
        sighting("025E00000A02", "198.18.0.12", "BERYL PANEL 7", "0102"),
        sighting("025E00000A03", "198.18.0.13", "ASTER GATE", "0007"),
        sighting("025E00000A04", "198.18.0.13", "BERYL INDOOR PANEL", "1E5"),
        sighting("025E00000A05", "10.1.0.15", "CORAL LIFT", "2024-01-05")};
    // The table says what the rounds say.
    for (const HEALTH_SIGHTING_T& device : everyone) {
        DEVICE_ITEM_T item{};
        CopyTextIfFits(item.szIP, AsciiToUtf16(device.strIp));
        CopyTextIfFits(item.szMAC, AsciiToUtf16(device.strMac));
        CopyTextIfFits(item.szModel, AsciiToUtf16(device.strModel));
        CopyTextIfFits(item.szDeviceID, AsciiToUtf16(device.strRoom));
        CopyTextIfFits(item.szFirmware, AsciiToUtf16(device.strFirmware));
        CControl::GetInstance()->UpdateDevice(&item);
    }
    window.UpdateDeviceList();
    CDeviceHealth& tracker = window.Health().Tracker();
    // The first round, holding all five devices, is dated 20 seconds ago. Each later round is 5
    // seconds after the one before, so with 3 rounds the last is 5 seconds before now.
    auto when = HealthClock::now() - std::chrono::seconds(20);
    tracker.Round(everyone, when);
    // Index 1 is 025E00000A02, which is then absent from every later round.
    everyone.erase(everyone.begin() + 1);
    for (int round = 0; round < kDefaultSilentRounds; ++round)
        tracker.Round(everyone, when += std::chrono::seconds(5));
    window.ShowHealth();
    QCoreApplication::processEvents();
    save(&window, QStringLiteral("main_window_health"));
}

} // namespace

// Devices are reported before the window is built. The pictures are taken in order on one window,
// and each step changes the state the next step starts from.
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
    // Hiding the side tab button leaves the panel as the comment above describes it.
    GetDlgItem(&window, IDC_BUTTON_DEVICEINFO)->hide();
    save(&window, QStringLiteral("main_window_panel"));
    ShootFocusMarks(window, save);
    ShootRowMenu(window, save);
    // Larger, and at the smallest size with the panel scrolled to its last buttons.
    window.resize(1600, 1000);
    save(&window, QStringLiteral("main_window_large"));
    // The panel is shown again at the minimum size, and Reset gets focus. If no scroll area is
    // found, the picture is taken unscrolled.
    window.resize(CMainWindowLayout::MinimumSize());
    window.SettingDlg()->show();
    GetDlgItem(window.SettingDlg(), IDC_BUTTON_RESET)->setFocus(Qt::TabFocusReason);
    if (auto* area = window.findChild<QScrollArea*>())
        area->ensureWidgetVisible(GetDlgItem(window.SettingDlg(), IDC_BUTTON_RESET));
    save(&window, QStringLiteral("main_window_minimum"));
    // Last, in a window of its own, so the shots above keep their focus.
    {
        CLanSeekerDlg marked;
        marked.InitWindow();
        marked.show();
        marked.UpdateDeviceList();
        ShootHealthMarks(marked, save);
    }
    // Empties the shared device list, so no simulated devices remain after the shots.
    CControl::GetInstance()->ClearDeviceList();
}
