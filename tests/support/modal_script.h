// Plays the user's part in the modal windows a handler opens: answers each message dialog and
// file dialog in turn as scripted, and notes what every message said, so a handler that runs
// its own modal loops can be driven without a person.
#pragma once

#include "controls/dialog_template.h"
#include "settings/message_dlg_base.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

struct SHOWN_MESSAGE_T {
    std::u16string strText;
    std::u16string strCaption;
    int nType = -1;
    bool operator==(const SHOWN_MESSAGE_T&) const = default;
};

inline void PrintTo(const SHOWN_MESSAGE_T& message, std::ostream* os)
{
    *os << QString::fromStdU16String(message.strText).toStdString() << " / "
        << QString::fromStdU16String(message.strCaption).toStdString() << " / " << message.nType;
}

class CModalScript final : public QObject {
public:
    CModalScript()
    {
        connect(&m_timer, &QTimer::timeout, this, &CModalScript::Look);
        m_timer.start(10);
    }

    // The next message dialog is answered with its OK button, or with its close button.
    CModalScript& AnswerMessage(bool ok)
    {
        m_steps.push_back({false, ok, {}});
        return *this;
    }
    // The next file dialog chooses `path`; an empty path cancels it.
    CModalScript& ChooseFile(const QString& path)
    {
        m_steps.push_back({true, !path.isEmpty(), path});
        return *this;
    }

    // Every message dialog seen so far, in order (unscripted ones too: those are closed).
    std::vector<SHOWN_MESSAGE_T> m_shown;
    int m_nUnscripted = 0;
    bool Finished() const { return m_steps.empty(); }

private:
    struct STEP_T {
        bool bFile;
        bool bOk;
        QString path;
    };

    void Look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || modal->property(kHandled).toBool())
            return;
        modal->setProperty(kHandled, true);
        STEP_T step {false, false, {}};
        const bool scripted = !m_steps.empty();
        if (scripted) {
            step = m_steps.front();
            m_steps.pop_front();
        } else {
            ++m_nUnscripted;
        }
        if (auto* message = qobject_cast<CMessageDlgBase*>(modal)) {
            m_shown.push_back({message->m_strText, message->m_strCaption, message->m_nType});
            const MESSAGE_DLG_IDS_T& ids = message->Ids();
            const int button = !step.bOk ? ids.nClose : (message->m_nType == 4 ? ids.nOk : ids.nSingleOk);
            // Clicked a moment later, as a person would, so the dialog's loop is running.
            QPointer<QAbstractButton> target = GetDlgItemAs<QAbstractButton>(modal, button);
            QTimer::singleShot(20, this, [target] {
                if (target)
                    target->click();
            });
            return;
        }
        if (auto* files = qobject_cast<QFileDialog*>(modal); files != nullptr && step.bFile && step.bOk) {
            files->selectFile(step.path);
            QDialog* dialog = files; // accept() is public as a QDialog's, and QFileDialog's own runs
            QTimer::singleShot(20, dialog, &QDialog::accept);
            return;
        }
        QTimer::singleShot(20, modal, &QWidget::close);
    }

    static constexpr char kHandled[] = "modalScriptHandled";
    std::deque<STEP_T> m_steps;
    QTimer m_timer;
};
