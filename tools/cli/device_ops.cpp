// The device operations of the command line; see device_ops.h.
#include "tools/cli/device_ops.h"

#include "base/wide_text.h"
#include "core/control.h"
#include "core/device_config_request.h"

#include <thread>

namespace {

constexpr char16_t kCliLogName[] = u"lanseeker-cli";

// The authentication-reply slot of the control core belongs to one exchange at a time; the
// registration is cleared before the exchange goes.
class CAuthRegistration final {
public:
    explicit CAuthRegistration(CAuthExchange& exchange)
    {
        CControl::GetInstance()->SetAuthAckCallback(exchange.Callback());
    }
    ~CAuthRegistration() { CControl::GetInstance()->SetAuthAckCallback({}); }
    CAuthRegistration(const CAuthRegistration&) = delete;
    CAuthRegistration& operator=(const CAuthRegistration&) = delete;
};

} // namespace

void SleepWait(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

DEVICE_TARGET_T TargetOf(const DEVICE_RECORD_T& device)
{
    // Replies, waits and envelope modes name a device by its upper-case MAC text.
    return {UpperAscii(AsciiToUtf16(device.strMac)), AsciiToUtf16(device.strIp)};
}

std::optional<DEVICE_SETTINGS_T> FetchSettings(const DEVICE_TARGET_T& device)
{
    if (!SendDeviceInfoRequest(device, kCliLogName))
        return std::nullopt;
    CControl* control = CControl::GetInstance();
    REPORT_CONFIG_MSG_T report{};
    for (int poll = 0; poll < kReportPolls; ++poll) {
        if (control->GetWaitReport(&report))
            return SettingsFromReport(report);
        SleepWait(kReportPollInterval);
    }
    return std::nullopt;
}

ConfirmOutcome ConfirmUser(const DEVICE_TARGET_T& device, const DEVICE_SETTINGS_T& reported, const CREDENTIALS_T& login)
{
    if (login.strUser.empty() || login.strPassword.empty())
        return ConfirmOutcome::Empty;
    if (Utf16ToUtf8(login.strUser) == reported.strUser && Utf16ToUtf8(login.strPassword) == reported.strPassword)
        return ConfirmOutcome::Confirmed;
    CAuthExchange exchange;
    CAuthRegistration registration(exchange);
    switch (exchange.Authenticate(device, login.strUser, login.strPassword, &SleepWait, kCliLogName)) {
    case AuthOutcome::Accepted:
        return ConfirmOutcome::Confirmed;
    case AuthOutcome::Refused:
        return ConfirmOutcome::Refused;
    case AuthOutcome::BuildFailed:
        break;
    }
    return ConfirmOutcome::BuildFailed;
}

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

OPERATION_RESULT_T ChangeSettings(const DEVICE_TARGET_T& device, const DEVICE_SETTINGS_T& reported,
    const SETTINGS_CHANGE_T& change, const CREDENTIALS_T& login)
{
    const ConfirmOutcome confirmed = ConfirmUser(device, reported, login);
    if (confirmed != ConfirmOutcome::Confirmed)
        return {false, ConfirmFailureText(confirmed)};
    const UPDATE_RESULT_T result = UpdateDeviceSettings(device, ChangeLines(change), &SleepWait, kCliLogName);
    switch (result.outcome) {
    case UpdateOutcome::Succeeded:
        return {true, "Setting device configurations succeeded."};
    case UpdateOutcome::LineTooLong:
        return {false, "The value of " + Utf16ToUtf8(result.strField) + " is too long for the device."};
    case UpdateOutcome::BuildFailed:
        return {false, "The UpdateConfig request could not be built."};
    case UpdateOutcome::Failed:
        break;
    }
    return {false, "Setting device configurations failed."};
}
