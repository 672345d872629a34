// Progress lines: on standard error, and only when it is a terminal, so scripts and logs get
// results only.
#pragma once

#include <string>

// Replaces the current progress line.
void ShowProgress(const std::string& text);
// Removes it before a result line is printed.
void ClearProgress();
