// Accessibility of the owner-drawn controls; see accessible_controls.h.
#include "controls/accessible_controls.h"

#include "controls/check_button.h"
#include "controls/transparent_static.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// A text drawn over an image reads as the static text it shows.
class CStaticAccessible : public QAccessibleWidget {
public:
    explicit CStaticAccessible(CTransparentStatic* widget)
        : QAccessibleWidget(widget, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<CTransparentStatic*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// The switch reads as a check box with its state, and can be toggled by a screen reader.
class CCheckAccessible : public QAccessibleWidget {
public:
    explicit CCheckAccessible(CCheckButton* widget)
        : QAccessibleWidget(widget, QAccessible::CheckBox)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        result.checkable = true;
        result.checked = Button()->m_bChecked;
        return result;
    }

    QStringList actionNames() const override { return {toggleAction()}; }

    void doAction(const QString& actionName) override
    {
        if (actionName == toggleAction())
            Button()->Toggle();
    }

private:
    CCheckButton* Button() const { return static_cast<CCheckButton*>(widget()); }
};

QAccessibleInterface* ControlsAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("CTransparentStatic"))
        return new CStaticAccessible(static_cast<CTransparentStatic*>(object));
    if (className == QLatin1String("CCheckButton"))
        return new CCheckAccessible(static_cast<CCheckButton*>(object));
    return nullptr;
}

} // namespace

void InstallControlsAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(ControlsAccessibleFactory);
        return true;
    }();
    (void)installed;
}
