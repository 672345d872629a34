// Layout (template 135) and control ids of the About dialog.
#pragma once

#include "controls/dialog_template.h"

enum AboutControlId : int {
    IDC_ABOUT_OK = 1,
    IDC_ABOUT_CLOSE = 1052,
    IDC_ABOUT_HEADER = 1053,
    IDC_ABOUT_VERSION = 1054,
    IDC_ABOUT_LINK = 1059,
};

inline constexpr char16_t kLanSeekerWebAddress[] = u"https://lanseeker.example/";

extern const DLG_TEMPLATE_T g_dlgAbout;
