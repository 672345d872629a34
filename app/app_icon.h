// The application icon: the rendered artwork beside the executable.
#pragma once

#include "app/qt_text.h"
#include "core/program_paths.h"

#include <QIcon>

inline QIcon LanSeekerIcon()
{
    return QIcon(ToQString(GetModulePath(u"Resources/lanseeker.png")));
}
