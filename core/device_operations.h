// The device operations behind a credential check: Authenticate with a token, UpdateConfig
// with acknowledgement and RemoteControl, as plain functions that any front end can call.
#pragma once

#include "protocol/msg_header.h"
#include "protocol/records.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How the caller spends the time between two looks at a reply: the window keeps painting with
// a busy cursor while input waits, a command-line program sleeps.
using OperationWait = std::function<void(std::chrono::milliseconds)>;

// Called on the sending thread once a request has been handed to every adapter, with the packet
// as sent. Tests install one to answer while the send is still under way; empty otherwise.
using RequestSentHook = std::function<void(const MAC_PACKET_T&)>;
void SetRequestSentHookForTesting(RequestSentHook hook);

// One device as a request addresses it.
struct DEVICE_TARGET_T {
    std::u16string strMac; // 12 upper-case hex digits: the frame's MAC and the cipher key
    std::u16string strIp;  // the IP address text the frame goes to
};

inline constexpr std::size_t kAuthTokenLength = 32;
inline constexpr std::u16string_view kAuthTokenAlphabet
    = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// 32 characters of kAuthTokenAlphabet from RAND_bytes without modulo bias; empty only when the
// generator fails.
std::u16string MakeAuthToken();
// The token character a random byte stands for, or nothing for the bytes 248-255: only the
// first 4 x 62 byte values map evenly onto the alphabet, so the rest are drawn again.
std::optional<char16_t> TokenCharacter(std::uint8_t randomByte);

enum class AuthOutcome {
    Accepted,
    Refused, // refused, answered with another token only, or not answered in time
    BuildFailed,
};

// The token and outcome of one requester's latest Authenticate request. The owner registers
// OnAuthenticateAck with CControl::SetAuthAckCallback and clears the registration before it goes.
class CAuthExchange final {
public:
    CAuthExchange() = default;
    CAuthExchange(const CAuthExchange&) = delete;
    CAuthExchange& operator=(const CAuthExchange&) = delete;

    static constexpr int kLooks = 5;
    static constexpr std::chrono::milliseconds kLookInterval{1000};

    // Fresh token (replaced under the control core's lock), outcome cleared after storing it and
    // before sending; sends on every adapter in the device's envelope mode; looks at the outcome
    // immediately and after each of the first four waits of kLookInterval. `logName` names the
    // caller in the log line of a failed build.
    AuthOutcome Authenticate(const DEVICE_TARGET_T& device, std::u16string_view user, std::u16string_view password,
        const OperationWait& wait, std::u16string_view logName = u"CDeviceSettingDlg::ConfirmUser");

    // Worker thread, control core's lock held: only compares and stores. It must never call
    // into the control core (its lock is not re-entrant) nor wait.
    void OnAuthenticateAck(const COMMON_ACK_T* ack);

    // A std::function of the callback's signature bound to this exchange, for SetAuthAckCallback.
    std::function<void(COMMON_ACK_T*)> Callback();

    // 0 no outcome, 1 accepted, -1 refused.
    int Result() const { return m_nAuthResult.load(); }
    // The token of the latest request. Another thread reads it only inside CControl::RunUnderLock.
    const std::u16string& Token() const { return m_strAuthUUID; }

private:
    std::atomic<int> m_nAuthResult{0};
    std::u16string m_strAuthUUID; // written under the control core's lock, read by the callback
};

// One settings line "key=value" per pair, in order.
using SettingsLines = std::vector<std::pair<std::u16string, std::u16string>>;

// The lines of the panel's form: DHCP on gives one line (Config.Network.LAN.Type=0), off six.
SettingsLines MakeNetworkSettingsLines(bool dhcp, std::u16string_view ip, std::u16string_view gateway,
    std::u16string_view mask, std::u16string_view dns1, std::u16string_view dns2);

enum class UpdateOutcome {
    Succeeded,
    Failed,      // no acknowledgement within the polls, or Result not exactly "OK"
    LineTooLong, // a line does not fit its 95-character entry (or the 32 entries are used up);
                 // strField names its key
    BuildFailed,
};

struct UPDATE_RESULT_T {
    UpdateOutcome outcome;
    std::u16string strField;
};

inline constexpr int kUpdateAckPolls = 200;
inline constexpr std::chrono::milliseconds kUpdateAckPollInterval{10};

// Arms the acknowledgement wait before sending, then polls kUpdateAckPolls times
// (wait(kUpdateAckPollInterval), GetWaitAck). Nothing is sent for LineTooLong or BuildFailed.
UPDATE_RESULT_T UpdateDeviceSettings(const DEVICE_TARGET_T& device, const SettingsLines& lines,
    const OperationWait& wait, std::u16string_view logName = u"CDeviceSettingDlg::OnBnClickedButtonUpdate");

inline constexpr std::u16string_view kRemoteReboot = u"Reboot";
inline constexpr std::u16string_view kRemoteResetToFactory = u"ResetToFactory";

// "Reboot" or "ResetToFactory"; 0 when built and handed to every adapter, -1 when the build
// failed (logged with `logName`, by default the panel's handler of the command).
int SendRemoteControl(const DEVICE_TARGET_T& device, std::u16string_view command, std::u16string_view logName = {});
