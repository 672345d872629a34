// The message dialogs driven as a user would: visible buttons and answers by type, keys that
// must not end them, and the system message box for the other types.
#include "base/message_hook.h"
#include "controls/dialog_template.h"
#include "gui_test_main.h"
#include "modal_watch.h"
#include "settings/show_message_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QThread>

#include <atomic>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// An id counts as shown only if an item with that id exists and is visible, so an id missing from
// the dialog counts as hidden.
bool IsShown(QWidget* dialog, int id)
{
    QWidget* item = GetDlgItem(dialog, id);
    return item != nullptr && item->isVisible();
}

// Sends synchronously, so the dialog has handled the key when this returns; no key release
// follows.
void PressKey(QWidget* dialog, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog, &press);
}

// One row of the table: the type passed to ShowMessageDlg, the id of the button to click, the
// return value expected, and the ids that must be visible and hidden.
struct DLG_CASE_T {
    const char* szName;
    int nType;
    int nClickId;
    int nExpected;
    std::vector<int> shown;
    std::vector<int> hidden;
};

// Cases print by name in test lists and failure messages, not as bytes.
void PrintTo(const DLG_CASE_T& c, std::ostream* os)
{
    *os << c.szName;
}

class MessageDlgCases : public ::testing::TestWithParam<DLG_CASE_T> {
protected:
    void SetUp() override { EnsureApplication(); }
};

TEST_P(MessageDlgCases, ShowsTheButtonsOfItsTypeAndAnswersOneOnlyForOk)
{
    const DLG_CASE_T& c = GetParam();
    std::vector<int> wronglyShown, wronglyHidden;
    bool clicked = false;
    // Runs inside ShowMessageDlg once its dialog is modal and visible. Findings are only collected
    // here and checked after the dialog has returned.
    const ModalWatch watch([&](QWidget* dialog) {
        for (int id : c.shown)
            if (!IsShown(dialog, id))
                wronglyHidden.push_back(id);
        for (int id : c.hidden)
            if (IsShown(dialog, id))
                wronglyShown.push_back(id);
        // If the button to click is missing, the dialog is closed so ShowMessageDlg still returns;
        // clicked then stays false and the check below fails instead of the test hanging.
        if (auto* button = GetDlgItemAs<QAbstractButton>(dialog, c.nClickId)) {
            clicked = true;
            button->click();
        } else {
            dialog->close();
        }
    });
    const int result = ShowMessageDlg(u"Invalid IP Address.", u"Setting Device Error", c.nType);
    EXPECT_TRUE(clicked);
    // Only the rows that click OK expect 1. Cancel and the close button both give 0, whatever the
    // dialog type.
    EXPECT_EQ(result, c.nExpected);
    EXPECT_TRUE(wronglyShown.empty());
    EXPECT_TRUE(wronglyHidden.empty());
}

// Confirmation dialog: OK 1, Cancel 2, close 1038, single OK 1039.
// Message box: OK 1042, Cancel 1043, single OK 1044, close 1046.
INSTANTIATE_TEST_SUITE_P(Table, MessageDlgCases,
    ::testing::Values(DLG_CASE_T{"QuestionOk", 4, 1, 1, {1, 2, 1038}, {1039}},
        DLG_CASE_T{"QuestionCancel", 4, 2, 0, {1, 2, 1038}, {1039}},
        DLG_CASE_T{"QuestionClose", 4, 1038, 0, {1, 2, 1038}, {1039}},
        DLG_CASE_T{"NoticeOk", 48, 1039, 1, {1039, 1038}, {1, 2}},
        DLG_CASE_T{"NoticeClose", 48, 1038, 0, {1039, 1038}, {1, 2}},
        DLG_CASE_T{"MessageOk", 0, 1044, 1, {1044, 1046}, {1042, 1043}},
        DLG_CASE_T{"MessageClose", 0, 1046, 0, {1044, 1046}, {1042, 1043}}),
    [](const ::testing::TestParamInfo<DLG_CASE_T>& testInfo) { return std::string(testInfo.param.szName); });

class MessageDlgKeys : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { EnsureApplication(); }
};

TEST_P(MessageDlgKeys, EnterAndEscapeLeaveTheDialogOpen)
{
    const int type = GetParam();
    bool stillOpen = false;
    const ModalWatch watch([&](QWidget* dialog) {
        // All three keys go to the dialog itself before the one sent to the focused button.
        for (int key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
            PressKey(dialog, key);
        // A key that a focused button would have taken goes the same way.
        if (QWidget* focused = dialog->focusWidget())
            PressKey(focused, Qt::Key_Return);
        // Lets any close the keys posted take effect before visibility is read, so a deferred
        // close is also caught.
        QCoreApplication::processEvents();
        stillOpen = dialog->isVisible();
        // The close button's id depends on the dialog: 1046 on the message box shown for type 0,
        // 1038 on the others.
        const int closeId = type == 0 ? 1046 : 1038;
        if (auto* close = GetDlgItemAs<QAbstractButton>(dialog, closeId))
            close->click();
        else
            dialog->close();
    });
    // The dialog ends through its close button, which gives 0 as in the close rows of the table
    // above.
    EXPECT_EQ(ShowMessageDlg(u"text", u"caption", type), 0);
    EXPECT_TRUE(stillOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Types, MessageDlgKeys, ::testing::Values(0, 4, 48), [](const ::testing::TestParamInfo<int>& testInfo) {
        switch (testInfo.param) {
        case 0:
            return std::string("Message");
        case 4:
            return std::string("Question");
        case 48:
            return std::string("Notice");
        default:
            return "Type" + std::to_string(testInfo.param);
        }
    });

TEST(MessageDlgTexts, CaptionAndTextReachTheDialog)
{
    EnsureApplication();
    QString header, message;
    const ModalWatch watch([&](QWidget* dialog) {
        // Both texts are read through the "text" property, so the check works for any widget kind
        // that has that property.
        if (QWidget* item = GetDlgItem(dialog, 1036))
            header = item->property("text").toString();
        if (QWidget* item = GetDlgItem(dialog, 1037))
            message = item->property("text").toString();
        dialog->close();
    });
    ShowMessageDlg(u"Reboot the device?", u"Reboot", 4);
    EXPECT_EQ(header, QStringLiteral("Reboot"));
    EXPECT_EQ(message, QStringLiteral("Reboot the device?"));
}

TEST(MessageDlgHook, EngineThreadGetsTheAnswerFromADialogOnTheInterfaceThread)
{
    EnsureApplication();
    InstallMessageDlgHook();
    bool onInterfaceThread = false;
    const ModalWatch watch([&](QWidget* dialog) {
        // The watch's callback runs on the thread that polls its timer, the test's main thread.
        // The dialog must live on that thread, not on the engine thread that asked for it.
        onInterfaceThread = dialog->thread() == QThread::currentThread();
        if (auto* ok = GetDlgItemAs<QAbstractButton>(dialog, 1))
            ok->click();
    });
    // Shared with the engine thread, which a fault could leave waiting after the test has ended.
    const auto answer = std::make_shared<std::atomic<int>>(-1);
    std::thread engine([answer] { *answer = ShowEngineMessage(u"Reboot the device?", u"Reboot", kMsgTypeOkCancel); });
    const QDeadlineTimer deadline(10000);
    // The main thread has to keep handling events or the dialog never appears. It polls in 10 ms
    // slices until the answer is set or ten seconds pass.
    while (answer->load() < 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The hook is removed before FAIL can return from the test, so later tests never see it.
    SetMessageDlgHook(nullptr);
    if (answer->load() < 0) {
        // Joining a thread that still waits would block forever. Detaching leaves it running, and
        // the shared_ptr keeps the answer alive for it.
        engine.detach();
        FAIL() << "the engine thread got no answer within ten seconds";
    }
    engine.join();
    EXPECT_EQ(answer->load(), 1);
    EXPECT_TRUE(onInterfaceThread);
}

struct SYSTEM_CASE_T {
    const char* szName;
    int nType;
    const char* szClick; // button text without the mnemonic mark
    int nExpected;
    // Number of buttons the box must show; it stays -1 if no message box appeared.
    int nButtons;
};

void PrintTo(const SYSTEM_CASE_T& c, std::ostream* os)
{
    *os << c.szName;
}

class SystemMessageBoxCases : public ::testing::TestWithParam<SYSTEM_CASE_T> {
protected:
    void SetUp() override { EnsureApplication(); }
};

TEST_P(SystemMessageBoxCases, AnswersWithTheDesktopResultCodes)
{
    const SYSTEM_CASE_T& c = GetParam();
    int buttons = -1;
    bool modal = false;
    const ModalWatch watch([&](QWidget* window) {
        // Any other modal window is closed so ShowMessageDlg returns; buttons stays -1 and the
        // count check fails.
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box == nullptr) {
            window->close();
            return;
        }
        modal = box->windowModality() == Qt::ApplicationModal;
        buttons = static_cast<int>(box->buttons().size());
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove(QLatin1Char('&')) == QLatin1String(c.szClick)) {
                button->click();
                return;
            }
        box->close();
    });
    EXPECT_EQ(ShowMessageDlg(u"text", u"caption", c.nType), c.nExpected);
    EXPECT_TRUE(modal);
    EXPECT_EQ(buttons, c.nButtons);
}

INSTANTIATE_TEST_SUITE_P(Table, SystemMessageBoxCases,
    ::testing::Values(SYSTEM_CASE_T{"OkCancelOk", 1, "OK", 1, 2}, SYSTEM_CASE_T{"OkCancelCancel", 1, "Cancel", 2, 2},
        SYSTEM_CASE_T{"StopIconOk", 16, "OK", 1, 1}, SYSTEM_CASE_T{"YesNoCancelNo", 3, "No", 7, 3},
        SYSTEM_CASE_T{"YesNoWithIconYes", 4 | 0x30, "Yes", 6, 2},
        SYSTEM_CASE_T{"AbortRetryIgnoreIgnore", 2, "Ignore", 5, 3},
        SYSTEM_CASE_T{"CancelTryContinueTryAgain", 6, "Try Again", 10, 3}),
    [](const ::testing::TestParamInfo<SYSTEM_CASE_T>& testInfo) { return std::string(testInfo.param.szName); });

TEST(SystemMessageBox, EscapeCancelsOnlyWhereACancelExists)
{
    EnsureApplication();
    const auto escapeThenAnswerYes = [](QWidget* window) {
        PressKey(window, Qt::Key_Escape);
        QCoreApplication::processEvents();
        // If Escape closed the box there is nothing left to answer; otherwise Yes is clicked.
        if (!window->isVisible())
            return;
        for (QAbstractButton* button : qobject_cast<QMessageBox*>(window)->buttons())
            if (button->text().remove(QLatin1Char('&')) == QLatin1String("Yes"))
                button->click();
    };
    {
        const ModalWatch watch(escapeThenAnswerYes);
        // Escape on type 1 gives 2, the same code that the OkCancelCancel row gets from clicking
        // Cancel.
        EXPECT_EQ(ShowMessageDlg(u"text", u"caption", 1), 2) << "OK/Cancel: Escape is Cancel";
    }
    {
        const ModalWatch watch(escapeThenAnswerYes);
        // Escape leaves this box open, so the answer comes from the later click on Yes: 6, as in
        // the YesNoWithIconYes row.
        EXPECT_EQ(ShowMessageDlg(u"text", u"caption", 4 | 0x20), 6) << "Yes/No: Escape does nothing";
    }
}
} // namespace
