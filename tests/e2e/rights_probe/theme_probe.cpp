// The probe as a platform theme, loaded by the name in QT_QPA_PLATFORMTHEME. It only needs to be
// loaded: Qt refuses it afterwards for not being a real theme plugin and goes on with its own.
#include "rights_probe.h"

#include <QObject>

class CThemeRightsProbe : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPA.QPlatformThemeFactoryInterface.5.1" FILE "theme_probe.json")
public:
    CThemeRightsProbe() { WriteLoadingThreadRights("theme"); }
};

#include "theme_probe.moc"
