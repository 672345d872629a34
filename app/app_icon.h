// The application icon, drawn in code so it needs no file beside the executable.
#pragma once

#include <QIcon>

QIcon LanSeekerIcon();
