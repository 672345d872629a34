// A limit on how much text a person may type into an edit, which leaves longer texts that the
// program puts there whole.
#pragma once

class QLineEdit;

// Typing, pasting or dropping cannot make a text of at most `limit` characters longer than that;
// a text set by the program keeps every character (the edit's own maximum length would cut it),
// and the person may still edit it.
void LimitTypedLength(QLineEdit* edit, int limit);
