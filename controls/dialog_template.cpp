// Realisation of the dialog templates.
#include "controls/dialog_template.h"

#include "controls/check_button.h"
#include "controls/hyper_link.h"
#include "controls/img_button.h"
#include "controls/my_list_ctrl.h"
#include "controls/transparent_static.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {
// Each created control carries its template id in this property. GetDlgItem matches on it, so
// widgets created any other way are never found by id.
const char* const kItemIdProperty = "dlgItemId";

// Centre wins when both Center and Right are set; with neither, the text is left-aligned.
Qt::Alignment TextAlignment(unsigned styles)
{
    if (styles & kDlgStyleCenter)
        return Qt::AlignHCenter;
    if (styles & kDlgStyleRight)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

// A null szText gives an empty caption. Null is returned only for a kind the switch does not
// handle, and the caller skips that item.
QWidget* CreateItem(QWidget* dialog, const DLG_ITEM_T& item)
{
    const QString text = item.szText ? QString::fromStdU16String(item.szText) : QString();
    const Qt::Alignment alignment = TextAlignment(item.nStyles);
    switch (item.kind) {
    case DlgItemKind::Static: {
        auto* label = new QLabel(text, dialog);
        // Window statics wrap at word boundaries and start at the top.
        label->setWordWrap(true);
        label->setAlignment(alignment | Qt::AlignTop);
        return label;
    }
    case DlgItemKind::Edit: {
        auto* edit = new QLineEdit(text, dialog);
        edit->setAlignment(alignment | Qt::AlignVCenter);
        if (item.nStyles & kDlgStylePassword)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    case DlgItemKind::Button: {
        auto* button = new QPushButton(text, dialog);
        button->setDefault((item.nStyles & kDlgStyleDefault) != 0);
        return button;
    }
    case DlgItemKind::GroupBox:
        return new QGroupBox(text, dialog);
    case DlgItemKind::ImgButton: {
        auto* button = new CImgButton(dialog);
        button->setText(text);
        return button;
    }
    case DlgItemKind::CheckButton: {
        auto* button = new CCheckButton(dialog);
        button->setText(text);
        return button;
    }
    case DlgItemKind::TransparentStatic: {
        auto* label = new CTransparentStatic(dialog);
        label->setText(text);
        // Left-aligned transparent statics keep the control's own default alignment; only centred
        // or right-aligned ones get one set.
        if (item.nStyles & (kDlgStyleCenter | kDlgStyleRight))
            label->SetAlignment(alignment | Qt::AlignVCenter);
        return label;
    }
    case DlgItemKind::HyperLink: {
        auto* link = new CHyperLink(dialog);
        link->setText(text);
        return link;
    }
    // The list control takes no text from the template.
    case DlgItemKind::ListCtrl:
        return new CMyListCtrl(dialog);
    }
    return nullptr;
}
} // namespace

int DialogUnitsToPixelsX(int x)
{
    // Rounding is half away from zero: x = 7 gives 10.5, which becomes 11; y = 8 gives 13 exactly.
    return static_cast<int>(std::lround(x * 1.5));
}

int DialogUnitsToPixelsY(int y)
{
    return static_cast<int>(std::lround(y * 1.625));
}

// Width and height come from cx and cy, not from right minus left. So two items with equal cx get
// equal widths at any x: x = 1, cx = 1 gives left 2 and width 2.
QRect DialogUnitsToPixels(int x, int y, int cx, int cy)
{
    return QRect(DialogUnitsToPixelsX(x), DialogUnitsToPixelsY(y), DialogUnitsToPixelsX(cx), DialogUnitsToPixelsY(cy));
}

void RealizeDialogTemplate(QWidget* dialog, const DLG_TEMPLATE_T& dlgTemplate)
{
    // A fixed size means the user cannot resize the dialog, so the pixel layout below always fits.
    dialog->setFixedSize(DialogUnitsToPixelsX(dlgTemplate.cx), DialogUnitsToPixelsY(dlgTemplate.cy));
    QWidget* previous = nullptr;
    for (const DLG_ITEM_T& item : dlgTemplate.items) {
        QWidget* widget = CreateItem(dialog, item);
        if (widget == nullptr)
            continue;
        // Items with id -1 are tagged too, so a lookup of -1 returns the first of them.
        widget->setProperty(kItemIdProperty, item.nId);
        widget->setGeometry(DialogUnitsToPixels(item.x, item.y, item.cx, item.cy));
        widget->setEnabled((item.nStyles & kDlgStyleDisabled) == 0);
        // Hidden children stay hidden when the dialog is shown; the rest appear with it.
        widget->setVisible((item.nStyles & kDlgStyleHidden) == 0);
        // Tab order follows table order. A skipped item does not break the chain, because previous
        // still holds the last created control.
        if (previous != nullptr)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

// Only direct children are searched. When ids repeat, the first child in Qt's child order wins.
QWidget* GetDlgItem(const QWidget* dialog, int id)
{
    if (dialog == nullptr)
        return nullptr;
    const auto children = dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        const QVariant value = child->property(kItemIdProperty);
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}

// Ids with no created control are skipped without notice.
void SetDlgItemNames(const QWidget* dialog, std::span<const DLG_ITEM_NAME_T> names)
{
    for (const DLG_ITEM_NAME_T& name : names) {
        if (QWidget* item = GetDlgItem(dialog, name.nId))
            item->setAccessibleName(QString::fromStdU16String(name.szName));
    }
}

// Only direct-child QLabel widgets are candidates. They are listed once, before the loop, and
// matched by their exact current text.
void SetDlgLabelBuddies(const QWidget* dialog, std::span<const DLG_LABEL_BUDDY_T> buddies)
{
    const auto labels = dialog->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (const DLG_LABEL_BUDDY_T& buddy : buddies) {
        QWidget* item = GetDlgItem(dialog, buddy.nId);
        const QString text = QString::fromStdU16String(buddy.szLabel);
        for (QLabel* label : labels) {
            // Every label with matching text gets the buddy. A label named in several entries ends
            // up tied to the last entry's control.
            if (item != nullptr && label->text() == text)
                label->setBuddy(item);
        }
    }
}
