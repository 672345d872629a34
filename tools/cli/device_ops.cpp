// The device operations of the command line; see device_ops.h.
#include "tools/cli/device_ops.h"

#include "base/wide_text.h"
#include "core/control.h"
#include "core/device_config_request.h"
#include "tools/cli/stop_signal.h"

#include <algorithm>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Passed as the log name to every request this file sends.
constexpr char16_t kCliLogName[] = u"lanseeker-cli";

// The authentication-reply slot of the control core belongs to one exchange at a time; the
// registration is cleared before the exchange goes.
class CAuthRegistration final {
public:
    // Fills the control core's single authentication-reply slot for this object's lifetime; in
    // ConfirmUser it is declared after the exchange, so it is destroyed first and the slot is
    // cleared before the exchange it points into goes.
    explicit CAuthRegistration(CAuthExchange& exchange)
    {
        CControl::GetInstance()->SetAuthAckCallback(exchange.Callback());
    }
    ~CAuthRegistration() { CControl::GetInstance()->SetAuthAckCallback({}); }
    CAuthRegistration(const CAuthRegistration&) = delete;
    CAuthRegistration& operator=(const CAuthRegistration&) = delete;
};

// Only LineTooLong and BuildFailed get their own text; Failed, and Succeeded if it were passed,
// get the panel's general failure message.
std::string UpdateFailureText(const UPDATE_RESULT_T& result)
{
    switch (result.outcome) {
    case UpdateOutcome::LineTooLong:
        return "The value of " + Utf16ToUtf8(result.strField) + " is too long for the device.";
    case UpdateOutcome::BuildFailed:
        return "The UpdateConfig request could not be built.";
    case UpdateOutcome::Succeeded:
    case UpdateOutcome::Failed:
        break;
    }
    return "Setting device configurations failed.";
}

} // namespace

// Ignores stop signals, for the steps after UpdateConfig, where the answer must be waited out
// whatever happens.
void SleepWait(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

// Sleeps at most 20 ms per slice, so a 100 ms wait is five slices and a stop signal ends it within
// about 20 ms; it returns without throwing, and the caller decides what the stop means.
void StoppableWait(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (!StopRequested()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left <= 0ms)
            return;
        std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(20)));
    }
}

DEVICE_TARGET_T TargetOf(const DEVICE_RECORD_T& device)
{
    // Replies, waits and envelope modes name a device by its upper-case MAC text.
    return {UpperAscii(AsciiToUtf16(device.strMac)), AsciiToUtf16(device.strIp)};
}

// A failed send returns nothing at once; otherwise the first poll that finds a report returns its
// settings, and with 20 polls of 100 ms a silent device costs about 2 s, since the wait also
// follows the last poll.
std::optional<DEVICE_SETTINGS_T> FetchSettings(const DEVICE_TARGET_T& device, const OperationWait& wait)
{
    if (!SendDeviceInfoRequest(device, kCliLogName))
        return std::nullopt;
    CControl* control = CControl::GetInstance();
    REPORT_CONFIG_MSG_T report{};
    for (int poll = 0; poll < kReportPolls; ++poll) {
        if (control->GetWaitReport(&report))
            return SettingsFromReport(report);
        wait(kReportPollInterval);
    }
    return std::nullopt;
}

// An empty user or password returns Empty before anything is sent; logins match the reported ones
// only as UTF-8 text; the Authenticate wait uses StoppableWait, so a stop signal can cut it short.
ConfirmOutcome ConfirmUser(const DEVICE_TARGET_T& device, const DEVICE_SETTINGS_T& reported, const CREDENTIALS_T& login)
{
    if (login.strUser.empty() || login.strPassword.empty())
        return ConfirmOutcome::Empty;
    if (Utf16ToUtf8(login.strUser) == reported.strUser && Utf16ToUtf8(login.strPassword) == reported.strPassword)
        return ConfirmOutcome::Confirmed;
    CAuthExchange exchange;
    CAuthRegistration registration(exchange);
    switch (exchange.Authenticate(device, login.strUser, login.strPassword, &StoppableWait, kCliLogName)) {
    case AuthOutcome::Accepted:
        return ConfirmOutcome::Confirmed;
    case AuthOutcome::Refused:
        return ConfirmOutcome::Refused;
    case AuthOutcome::BuildFailed:
        break;
    }
    return ConfirmOutcome::BuildFailed;
}

// Confirmed has no failure text, so it gets an empty string.
std::string ConfirmFailureText(ConfirmOutcome outcome)
{
    switch (outcome) {
    case ConfirmOutcome::Empty:
        return "User or password can not be empty.";
    case ConfirmOutcome::Refused:
        return "User or password incorrect.";
    case ConfirmOutcome::BuildFailed:
        return "The Authenticate request could not be built.";
    case ConfirmOutcome::Confirmed:
        break;
    }
    return {};
}

// Each request name is pushed onto result.requests just before its step sends it, and ending
// stores the outcome and message and returns a copy of result.
CHANGE_RESULT_T ChangeDevice(const DEVICE_RECORD_T& device, const SETTINGS_CHANGE_T& change, const CREDENTIALS_T& login)
{
    CHANGE_RESULT_T result;
    const auto ending = [&result](ChangeOutcome outcome, std::string message) {
        result.outcome = outcome;
        result.strMessage = std::move(message);
        return result;
    };
    // Used for every stop after the first RequestConfig and before UpdateConfig, when the device
    // has been asked but not changed.
    const std::string notChanged = "before the change was sent to " + device.strMac;
    ThrowIfStopped("before anything was sent to " + device.strMac);
    const DEVICE_TARGET_T target = TargetOf(device);
    result.requests.push_back("RequestConfig");
    // The default StoppableWait lets a stop end the polling early; the ThrowIfStopped right after
    // turns that into CStopped instead of a report failure.
    const auto reported = FetchSettings(target);
    ThrowIfStopped(notChanged);
    if (!reported)
        return ending(ChangeOutcome::Failed, kReportFailedText);
    // Values left out are filled from the report before checking, so the check sees what would
    // really be sent; AlreadySet returns before any login check.
    const SETTINGS_CHANGE_T complete = CompleteChange(change, *reported);
    if (const auto invalid = CheckChangeValues(complete))
        return ending(ChangeOutcome::Failed, "Not sent: with the values the device reports, " + *invalid);
    if (AlreadyApplied(complete, *reported))
        return ending(ChangeOutcome::AlreadySet, "Already at these settings; nothing changed.");

    // Uses the same comparison as ConfirmUser's shortcut, so Authenticate is listed when that
    // comparison would call for an exchange.
    if (Utf16ToUtf8(login.strUser) != reported->strUser || Utf16ToUtf8(login.strPassword) != reported->strPassword)
        result.requests.push_back("Authenticate");
    // Refused keeps its own outcome; Empty and BuildFailed both become Failed.
    const ConfirmOutcome confirmed = ConfirmUser(target, *reported, login);
    ThrowIfStopped(notChanged);
    if (confirmed != ConfirmOutcome::Confirmed)
        return ending(confirmed == ConfirmOutcome::Refused ? ChangeOutcome::Refused : ChangeOutcome::Failed,
            ConfirmFailureText(confirmed));
    result.requests.push_back("UpdateConfig");
    // SleepWait from here on: once UpdateConfig may be out, a stop signal must not cut its
    // acknowledgement short.
    const UPDATE_RESULT_T update = UpdateDeviceSettings(target, ChangeLines(complete), &SleepWait, kCliLogName);
    // These two outcomes mean UpdateConfig was never sent, so its name comes off the list; Failed
    // keeps it.
    if (update.outcome == UpdateOutcome::LineTooLong || update.outcome == UpdateOutcome::BuildFailed)
        result.requests.pop_back(); // refused before sending
    if (update.outcome != UpdateOutcome::Succeeded)
        return ending(ChangeOutcome::Failed, UpdateFailureText(update));

    // The change went out and was acknowledged: read back at the device's new address, without
    // letting a stop signal cut the answer short.
    DEVICE_TARGET_T moved = target;
    // With DHCP the read-back goes to the old address; with a static setting it goes to the
    // completed change's address.
    if (!complete.bDhcp)
        moved.strIp = AsciiToUtf16(*complete.ip);
    result.requests.push_back("RequestConfig");
    const auto readBack = FetchSettings(moved, &SleepWait);
    if (!readBack)
        return ending(ChangeOutcome::Failed,
            "Setting device configurations succeeded, but the device did not report its settings back.");
    // The same AlreadyApplied test that skips unchanged devices decides whether the device took
    // the change.
    if (!AlreadyApplied(complete, *readBack))
        return ending(
            ChangeOutcome::Failed, "Setting device configurations succeeded, but the device reports other settings.");
    return ending(ChangeOutcome::Changed, "Setting device configurations succeeded.");
}
