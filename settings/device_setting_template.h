// Layout (template 129) and control ids of the device settings panel.
#pragma once

#include "controls/dialog_template.h"

// These ids must match the DLG_ITEM_T entries of template 129. They are not in screen order, so
// renumbering one means changing the template entry with it.
enum DeviceSettingControlId : int {
    IDC_CHECK_DHCP = 1041,
    IDC_EDIT_IP = 1007,
    IDC_EDIT_GATEWAY = 1011,
    IDC_EDIT_NETMASK = 1010,
    IDC_EDIT_DNS1 = 1012,
    IDC_EDIT_DNS2 = 1013,
    IDC_STATIC_LINE = 1030,
    IDC_EDIT_USER = 1014,
    IDC_EDIT_PASSWORD = 1015,
    IDC_BUTTON_UPDATE = 1009,
    IDC_BUTTON_BROWSER = 1017,
    IDC_BUTTON_REBOOT = 1018,
    IDC_BUTTON_RESET = 1016,
    IDC_BUTTON_HIDE = 1049,
    IDC_EDIT_LAN_TYPE = 1008,
};

extern const DLG_TEMPLATE_T g_dlgDeviceSetting;
