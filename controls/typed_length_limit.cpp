// Typing limit for edits; see typed_length_limit.h.
#include "controls/typed_length_limit.h"

#include <QLineEdit>
#include <QValidator>

namespace {

// An edit consults its validator only for changes a person makes: a text set by the program is
// shown even when it is longer, and an edit the person makes to such a text is not undone.
class CTypedLengthValidator final : public QValidator {
public:
    CTypedLengthValidator(int limit, QObject* parent)
        : QValidator(parent)
        , m_nLimit(limit)
    {
    }

    State validate(QString& input, int&) const override { return input.size() > m_nLimit ? Invalid : Acceptable; }

private:
    int m_nLimit;
};

} // namespace

void LimitTypedLength(QLineEdit* edit, int limit)
{
    edit->setValidator(new CTypedLengthValidator(limit, edit));
}
