// The one way the application asks a question or tells the user something.
#pragma once

#include <string>

// Types 0 (plain message), 4 (question: OK and Cancel) and 48 (notice) use the application's own
// dialogs and return 1 only for OK, else 0. Any other type is shown in the system message box
// with the buttons its value names, and the box's answer (1 OK, 2 Cancel, 6 Yes, 7 No ...) is
// returned unchanged.
int ShowMessageDlg(const std::u16string& text, const std::u16string& caption, int type);

// Routes the engine's messages (base/message_hook.h) to ShowMessageDlg, on the interface thread
// even when the engine asks from another one.
void InstallMessageDlgHook();
