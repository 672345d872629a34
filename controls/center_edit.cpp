// Vertical centring of an edit's line.
#include "controls/center_edit.h"

#include <QLineEdit>

void CenterEditTextVertically(QLineEdit* edit)
{
    if (edit == nullptr)
        return;
    // The line edit centres its line in the contents rectangle when asked to; extra top or
    // bottom margins would push it off centre, so they go, and the horizontal alignment stays.
    const Qt::Alignment horizontal = edit->alignment() & Qt::AlignHorizontal_Mask;
    edit->setAlignment(horizontal | Qt::AlignVCenter);
    const QMargins margins = edit->textMargins();
    edit->setTextMargins(margins.left(), 0, margins.right(), 0);
}
