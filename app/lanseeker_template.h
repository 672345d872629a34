// Layout (template 102) and control ids of the main window.
#pragma once

#include "controls/dialog_template.h"

// Each id names one entry in the main window's template and is how the window looks up that
// control, so each value must stay distinct and match its template entry.
enum LanSeekerControlId : int {
    IDC_BUTTON_REFRESH = 1000,
    IDC_BUTTON_EXPORT = 1001,
    IDC_BUTTON_DEVICEINFO = 1002,
    IDC_LIST_DEVICES = 1006,
    IDC_EDIT_SEARCH = 1007,
    IDC_BUTTON_SEARCH = 1008,
    IDC_STATIC_HEADER = 1021,
    IDC_BUTTON_LOGO = 1022,
    IDC_STATIC_TITLE = 1023,
    IDC_BUTTON_CLOSE = 1024,
    IDC_BUTTON_ABOUT = 1025,
    IDC_BUTTON_MINIMIZE = 1026,
    IDC_STATIC_PANEL_AREA = 1033,
    IDC_STATIC_ONLINE_LABEL = 1050,
    IDC_STATIC_ONLINE_COUNT = 1051,
    IDC_STATIC_HEALTH_STATUS = 1052,
};

extern const DLG_TEMPLATE_T g_dlgLanSeeker;
