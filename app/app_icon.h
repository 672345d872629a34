// The application icon: the rendered artwork beside the executable.
#pragma once

#include "base/program_paths.h"

#include <QIcon>
#include <QImage>

inline QIcon LanSeekerIcon()
{
    // Window managers and task bars read the icon at small sizes; an icon made of the one large
    // file reached them as an empty _NET_WM_ICON, so it carries the usual sizes itself.
    const QImage artwork(QString::fromStdU16String(GetModulePath(u"Resources/lanseeker.png")));
    QIcon icon;
    if (artwork.isNull())
        return icon;
    for (const int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(artwork.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return icon;
}
