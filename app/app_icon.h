// The application icon: the rendered artwork beside the executable.
#pragma once

#include "base/program_paths.h"

#include <QIcon>

inline QIcon LanSeekerIcon()
{
    return QIcon(QString::fromStdU16String(GetModulePath(u"Resources/lanseeker.png")));
}
