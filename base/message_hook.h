// How the engine puts a message in front of the user without knowing any window: the window
// library installs ShowMessageDlg here at start-up; until then messages go to standard error.
#pragma once

#include <functional>
#include <string>

using MessageDlgHook = std::function<int(const std::u16string& text, const std::u16string& caption, int type)>;

inline constexpr int kMsgTypeOk = 0;       // one OK button
inline constexpr int kMsgTypeOkCancel = 4; // OK and Cancel; 1 only for OK
inline constexpr int kMsgTypeNotice = 48;  // notice with one OK

void SetMessageDlgHook(MessageDlgHook hook);
// Shows the message through the installed hook and returns its answer.
int ShowEngineMessage(const std::u16string& text, const std::u16string& caption, int type);
