// Where the files delivered beside the executable are, and the shell command runner.
#pragma once

#include <string>
#include <string_view>

// The executable's directory, without a trailing '/'.
std::u16string GetModuleDir();
// Makes GetModuleDir() answer `dir` instead, so a test can give the program files of its own
// without touching those of the build; an empty `dir` goes back to the executable's directory.
void SetModuleDirForTesting(std::u16string dir);
// GetModuleDir() + "/" + rel.
std::u16string GetModulePath(std::u16string_view rel);
// Runs `command` with /bin/sh -c and judges one read of at most 4096 bytes of its output:
// -1 when it could not be started or the output holds "ERROR", "error" or "Error", else 0.
int CmdOperate(std::u16string_view command);
