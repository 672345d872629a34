// The probe as a generic input plugin, loaded by the name in QT_QPA_GENERIC_PLUGINS.
#include "rights_probe.h"

#include <QGenericPlugin>

class CGenericRightsProbe : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "generic_probe.json")
public:
    CGenericRightsProbe() { WriteLoadingThreadRights("generic"); }
    QObject* create(const QString& /*name*/, const QString& /*parameters*/) override { return new QObject(); }
};

#include "generic_probe.moc"
