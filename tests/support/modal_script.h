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
#include <functional>
#include <optional>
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
    // Once the scripted steps are used up: every question is answered with OK (or with its
    // close button), every other message with OK.
    CModalScript& AnswerQuestionsWith(bool ok)
    {
        m_questionAnswer = ok;
        return *this;
    }
    // How long a message stays up before it is answered.
    int m_nAnswerDelayMs = 20;
    // Called with each message dialog as it appears, before it is answered.
    std::function<void(QWidget*, const SHOWN_MESSAGE_T&)> m_onMessage;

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
        auto* message = qobject_cast<CMessageDlgBase*>(modal);
        STEP_T step{false, false, {}};
        if (!m_steps.empty()) {
            step = m_steps.front();
            m_steps.pop_front();
        } else if (message != nullptr && m_questionAnswer.has_value()) {
            step.bOk = message->m_nType != 4 || *m_questionAnswer;
        } else {
            ++m_nUnscripted;
        }
        if (message != nullptr) {
            m_shown.push_back({message->m_strText, message->m_strCaption, message->m_nType});
            if (m_onMessage)
                m_onMessage(message, m_shown.back());
            const MESSAGE_DLG_IDS_T& ids = message->Ids();
            const int button = !step.bOk ? ids.nClose : (message->m_nType == 4 ? ids.nOk : ids.nSingleOk);
            // Clicked a moment later, as a person would, so the dialog's loop is running.
            QPointer<QAbstractButton> target = GetDlgItemAs<QAbstractButton>(modal, button);
            QTimer::singleShot(m_nAnswerDelayMs, this, [target] {
                if (target)
                    target->click();
            });
            return;
        }
        if (auto* files = qobject_cast<QFileDialog*>(modal); files != nullptr && step.bFile && step.bOk) {
            ChooseIn(files, step.path, 50);
            return;
        }
        QTimer::singleShot(20, modal, &QWidget::close);
    }

    // selectFile leaves the name field alone while it has the focus, so the focus goes first; and
    // as the dialog loads the chosen file's folder in the background, the choice is made again
    // until the dialog closes.
    void ChooseIn(QFileDialog* files, const QString& path, int attemptsLeft)
    {
        QPointer<QFileDialog> dialog(files);
        QTimer::singleShot(20, this, [this, dialog, path, attemptsLeft] {
            QFileDialog* const open = dialog.data();
            if (!open || !open->isVisible())
                return;
            if (QWidget* focused = open->focusWidget())
                focused->clearFocus();
            open->selectFile(path);
            static_cast<QDialog*>(open)->accept(); // public as a QDialog's; QFileDialog's own runs
            if (attemptsLeft > 0)
                ChooseIn(open, path, attemptsLeft - 1);
        });
    }

    static constexpr char kHandled[] = "modalScriptHandled";
    std::deque<STEP_T> m_steps;
    std::optional<bool> m_questionAnswer;
    QTimer m_timer;
};
