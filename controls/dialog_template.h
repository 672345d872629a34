// Data-driven dialog layout: a constant table of controls in dialog units, realised as child
// widgets (x * 1.5, y * 1.625 pixels), and lookup of a created control by its id.
#pragma once

#include <QRect>

#include <initializer_list>
#include <span>

class QWidget;

enum class DlgItemKind {
    Static,            // QLabel
    Edit,              // QLineEdit
    Button,            // QPushButton
    GroupBox,          // QGroupBox
    ImgButton,         // CImgButton
    CheckButton,       // CCheckButton
    TransparentStatic, // CTransparentStatic
    HyperLink,         // CHyperLink
    ListCtrl,          // CMyListCtrl
};

enum DlgItemStyle : unsigned {
    kDlgStyleNone = 0,
    kDlgStyleHidden = 1u << 0,
    kDlgStyleDisabled = 1u << 1,
    kDlgStyleCenter = 1u << 2,   // statics and edits: centred text
    kDlgStyleRight = 1u << 3,    // statics: right-aligned text
    kDlgStylePassword = 1u << 4, // edits
    kDlgStyleDefault = 1u << 5,  // the default button
};

struct DLG_ITEM_T {
    int nId; // -1 for controls nobody looks up
    DlgItemKind kind;
    const char16_t* szText;
    int x, y, cx, cy; // dialog units
    unsigned nStyles; // DlgItemStyle bits
};

struct DLG_TEMPLATE_T {
    int nId;
    int cx, cy; // dialog units
    std::span<const DLG_ITEM_T> items;
};

// Dialog units to pixels, each value rounded on its own so equal sizes stay equal.
QRect DialogUnitsToPixels(int x, int y, int cx, int cy);
int DialogUnitsToPixelsX(int x);
int DialogUnitsToPixelsY(int y);

// Resizes `dialog` to the template (fixed size) and creates every control as its child, in table
// order (which is also the tab order).
void RealizeDialogTemplate(QWidget* dialog, const DLG_TEMPLATE_T& dlgTemplate);

// Names for screen readers of controls that show no text of their own (image buttons, fields).
struct DLG_ITEM_NAME_T {
    int nId;
    const char16_t* szName;
};
void SetDlgItemNames(const QWidget* dialog, std::span<const DLG_ITEM_NAME_T> names);

// Ties each static whose text is `szLabel` to the control `nId` it labels, so screen readers name
// the control after it.
struct DLG_LABEL_BUDDY_T {
    const char16_t* szLabel;
    int nId;
};
void SetDlgLabelBuddies(const QWidget* dialog, std::span<const DLG_LABEL_BUDDY_T> buddies);

// The control created for `id` under `dialog`, or nullptr.
QWidget* GetDlgItem(const QWidget* dialog, int id);
template <class T> T* GetDlgItemAs(const QWidget* dialog, int id)
{
    return dynamic_cast<T*>(GetDlgItem(dialog, id));
}
