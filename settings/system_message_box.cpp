// The system message box with the desktop message-box type values.
#include "settings/system_message_box.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace {
// The answers ShowSystemMessageBox returns, the same numbers its header lists; no button here
// gives 8 or 9.
enum : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdAbort = 3,
    kIdRetry = 4,
    kIdIgnore = 5,
    kIdYes = 6,
    kIdNo = 7,
    kIdTryAgain = 10,
    kIdContinue = 11,
};

// One button to add: its label, where an ampersand marks the mnemonic letter, the answer a click
// on it gives, and the role QMessageBox lays it out by.
struct BOX_BUTTON_T {
    const char* szText;
    int nResult;
    QMessageBox::ButtonRole role;
};

std::vector<BOX_BUTTON_T> ButtonsOf(int type)
{
    using R = QMessageBox::ButtonRole;
    // Only the low four bits choose the set; 0 and 7 to 15 fall to the lone OK. Example: 0x24 &
    // 0x0F = 4, so Yes and No. The order in each vector is the index the default-button bits
    // choose from.
    switch (type & 0x0F) {
    case 1:
        return {{"OK", kIdOk, R::AcceptRole}, {"Cancel", kIdCancel, R::RejectRole}};
    case 2:
        return {{"&Abort", kIdAbort, R::RejectRole}, {"&Retry", kIdRetry, R::AcceptRole},
            {"&Ignore", kIdIgnore, R::AcceptRole}};
    case 3:
        return {{"&Yes", kIdYes, R::YesRole}, {"&No", kIdNo, R::NoRole}, {"Cancel", kIdCancel, R::RejectRole}};
    case 4:
        return {{"&Yes", kIdYes, R::YesRole}, {"&No", kIdNo, R::NoRole}};
    case 5:
        return {{"&Retry", kIdRetry, R::AcceptRole}, {"Cancel", kIdCancel, R::RejectRole}};
    case 6:
        return {{"Cancel", kIdCancel, R::RejectRole}, {"&Try Again", kIdTryAgain, R::AcceptRole},
            {"&Continue", kIdContinue, R::AcceptRole}};
    default:
        return {{"OK", kIdOk, R::AcceptRole}};
    }
}

QMessageBox::Icon IconOf(int type)
{
    // Only bits 4 to 7 choose the icon: 0x34 & 0xF0 = 0x30 gives a warning, and 0x50 or more shows
    // none.
    switch (type & 0xF0) {
    case 0x10:
        return QMessageBox::Critical;
    case 0x20:
        return QMessageBox::Question;
    case 0x30:
        return QMessageBox::Warning;
    case 0x40:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// A box without a way to cancel cannot be dismissed by Escape.
class CStrictMessageBox : public QMessageBox {
public:
    // Set by ShowSystemMessageBox when a Cancel or the lone OK exists; while it is false, Escape
    // and the window's close both do nothing.
    bool m_bEscapeAllowed = false;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Accepting the key here keeps QMessageBox from handling Escape itself.
        if (event->key() == Qt::Key_Escape && !m_bEscapeAllowed) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (!m_bEscapeAllowed) {
            // Ignoring the close keeps the box open, so it can end only by a click on one of its
            // buttons.
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};
} // namespace

int ShowSystemMessageBox(const QString& text, const QString& caption, int type)
{
    CStrictMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(IconOf(type));
    box.setWindowModality(Qt::ApplicationModal);

    // Pairs each added button with its answer, in the order ButtonsOf gives, so the clicked button
    // can be mapped back after exec.
    std::vector<std::pair<QPushButton*, int>> results;
    QPushButton* escapeButton = nullptr;
    const std::vector<BOX_BUTTON_T> buttons = ButtonsOf(type);
    for (const BOX_BUTTON_T& entry : buttons) {
        QPushButton* button = box.addButton(QString::fromLatin1(entry.szText), entry.role);
        results.emplace_back(button, entry.nResult);
        // A Cancel, or the only button, becomes the escape button; no set holds two Cancels, so
        // there is at most one candidate.
        if (entry.nResult == kIdCancel || buttons.size() == 1)
            escapeButton = button;
    }
    // Bits 8 to 11 pick the default by index: 0x100 gives index 1, the second button. An index
    // past the set, such as 0x200 with OK and Cancel, sets no default.
    const std::size_t defaultIndex = static_cast<std::size_t>((type >> 8) & 0x0F);
    if (defaultIndex < results.size())
        box.setDefaultButton(results[defaultIndex].first);
    box.m_bEscapeAllowed = escapeButton != nullptr;
    if (escapeButton != nullptr)
        box.setEscapeButton(escapeButton);

    box.exec();
    // Null when the box ended without a click on a button.
    const QAbstractButton* clicked = box.clickedButton();
    for (const auto& [button, result] : results) {
        if (button == clicked)
            return result;
    }
    // Reached when no listed button was clicked: Cancel if the box could be escaped, else OK.
    return escapeButton != nullptr ? kIdCancel : kIdOk;
}
