// The system message box for the message types the application's own dialogs do not show.
#pragma once

#include <QString>

// Answers as the desktop's message box does for `type`: the buttons (low four bits: 0 OK,
// 1 OK/Cancel, 2 Abort/Retry/Ignore, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel, 6 Cancel/Try
// Again/Continue), the icon (0x10 stop, 0x20 question, 0x30 exclamation, 0x40 information) and
// the default button (0x100 second, 0x200 third). Returns 1 OK, 2 Cancel, 3 Abort, 4 Retry,
// 5 Ignore, 6 Yes, 7 No, 10 Try Again, 11 Continue. Escape answers only where a Cancel (or the
// lone OK) exists.
int ShowSystemMessageBox(const QString& text, const QString& caption, int type);
