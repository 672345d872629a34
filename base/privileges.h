// The process's raw-network rights: telling the user which one is missing and how to grant it,
// giving them all up once the sockets and captures are open, and ending without exit-time work.
#pragma once

#include <string>
#include <string_view>

namespace rights {

// What an open failed for lack of.
enum class Right {
    BindLogPort, // the log socket's ports 122-137 are privileged
    Capture,     // raw capture and injection on the adapters
};

// The helper beside the executable that grants the rights (run as root).
inline constexpr char16_t kRightsHelperPath[] = u"Tools-Install/grant-capture.sh";
// The capabilities the program needs, in setcap's notation.
inline constexpr char kNeededCapabilities[] = "cap_net_raw,cap_net_bind_service+ep";

// `text` as one word for /bin/sh, in single quotes.
std::u16string ShellQuoted(std::u16string_view text);
// The command that grants the rights to `executable` (quoted for a shell).
std::u16string GrantCommand(std::u16string_view executable);
// The one message shown for a missing right: which right, the command that grants it and, when
// `offerHelper`, that OK runs the helper through pkexec.
std::u16string MissingRightText(Right right, std::u16string_view executable, bool offerHelper);
// Full path of pkexec found on PATH, empty when there is none.
std::string FindPkexec();

// Shows MissingRightText for this executable; when pkexec exists and the user says OK, runs the
// helper through it. Then ends the process with exit code 0.
[[noreturn]] void ReportMissingRight(Right right);

// Empties the bounding set, so that no later exec can gain a capability, where the process may
// (it holds cap_setpcap, as root does); true when it is empty afterwards. Not for a process that
// may still offer pkexec: a setuid program started under an empty bounding set gets no rights.
bool DropBoundingSet();
// Clears the effective, permitted and inheritable capabilities of every thread of the process.
// True when afterwards no thread holds any; logs the outcome.
bool DropAllCapabilities();

// Ends the process now with `code`, after sending the log's queued lines and flushing standard
// output and error, but without running exit handlers or static destructors: threads that still
// decrypt or capture cannot meet torn-down libraries.
[[noreturn]] void EndProcess(int code);

} // namespace rights
