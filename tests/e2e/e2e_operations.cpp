// End-to-end checks of the device operations: every answer the simulator can play to
// Authenticate and UpdateConfig, and where Reset and Reboot go, asserted on the outcomes and on
// the simulator's record of what reached the devices.
#include "e2e_checks.h"

#include "base/wide_text.h"
#include "core/control.h"
#include "core/device_operations.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The simulator's record file, read on from where the last look stopped. Discover requests (the
// driver's own at start-up) are left out.
class RecordFile {
public:
    explicit RecordFile(std::string path)
        : m_path(std::move(path))
    {
    }

    // The lines added since the last call, waiting up to `budget` for at least `count` of them.
    std::vector<std::string> Next(std::size_t count, std::chrono::milliseconds budget = 2000ms)
    {
        // Rereads the whole file every 20 ms until it holds `count` lines beyond those already
        // handed out, or the budget runs out. The result can therefore hold fewer or more than
        // `count` lines, and on timeout it holds whatever is new, possibly nothing.
        std::vector<std::string> lines;
        for (const auto end = Clock::now() + budget;;) {
            lines = ReadAll();
            if (lines.size() >= m_consumed + count || Clock::now() >= end)
                break;
            std::this_thread::sleep_for(20ms);
        }
        std::vector<std::string> fresh(
            lines.begin() + static_cast<std::ptrdiff_t>(std::min(m_consumed, lines.size())), lines.end());
        m_consumed = lines.size();
        return fresh;
    }

private:
    std::vector<std::string> ReadAll() const
    {
        // The file is reopened on each call and read from the start; a file that cannot be opened
        // gives no lines, which looks like nothing recorded yet.
        std::ifstream in(m_path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            if (line.find("\"request\":\"Discover\"") == std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }

    std::string m_path;
    std::size_t m_consumed = 0;
};

// Every part must occur somewhere in the line as a plain substring, in any order. The first
// missing part is printed with the line and ends the check. An empty line, as OneRecord gives on
// failure, fails any non-empty part.
bool Contains(const std::string& line, std::initializer_list<std::string> parts)
{
    for (const std::string& part : parts) {
        if (line.find(part) == std::string::npos) {
            std::printf("  record line %s\n  lacks %s\n", line.c_str(), part.c_str());
            return false;
        }
    }
    return true;
}

// The one request an operation sent, as recorded; empty when there was not exactly one.
std::string OneRecord(RecordFile& record, const std::string& what)
{
    // Waits for at least one new line; two or more arriving together also fail here, because Next
    // hands back everything new.
    const std::vector<std::string> lines = record.Next(1);
    Check(lines.size() == 1, what + ": exactly one request reached the devices (" + std::to_string(lines.size()) + ")");
    return lines.size() == 1 ? lines.front() : std::string();
}

// No escaping is applied: Field("request", "Authenticate") gives "request":"Authenticate", matched
// verbatim.
std::string Field(const std::string& name, const std::string& value)
{
    return "\"" + name + "\":\"" + value + "\"";
}

// Matches only when the record writes dst_ip right after dst_mac, separated by a comma with no
// space.
std::string AddressedTo(const SimDevice& device, const std::string& ip)
{
    return Field("dst_mac", device.macText) + "," + Field("dst_ip", ip);
}

// An empty ip falls back to the device's listed address; CheckRemoteControl passes another address
// for Reboot.
DEVICE_TARGET_T Target(const SimDevice& device, const std::string& ip = {})
{
    return {AsciiToUtf16(device.macText), AsciiToUtf16(ip.empty() ? device.ip : ip)};
}

const char* OutcomeName(AuthOutcome outcome)
{
    switch (outcome) {
    case AuthOutcome::Accepted:
        return "accepted";
    case AuthOutcome::Refused:
        return "refused";
    default:
        return "build failed";
    }
}

const char* OutcomeName(UpdateOutcome outcome)
{
    switch (outcome) {
    case UpdateOutcome::Succeeded:
        return "succeeded";
    case UpdateOutcome::Failed:
        return "failed";
    case UpdateOutcome::LineTooLong:
        return "line too long";
    default:
        return "build failed";
    }
}

void Sleep(std::chrono::milliseconds duration)
{
    std::this_thread::sleep_for(duration);
}

void CheckAuthentication(const std::vector<SimDevice>& devices, CAuthExchange& exchange, RecordFile& record)
{
    struct Case {
        const char* what;
        const SimDevice& device;
        const char* password;
        AuthOutcome outcome;
        std::chrono::milliseconds atLeast, atMost; // from sending to the outcome
    };
    // The first two cases differ only in the password, so the same device covers both acceptance
    // and refusal.
    const SimDevice& checking = devices[0];
    // The last two cases expect refusal only after about five seconds, because the exchange
    // ignores a reply with another token and both cases end by running out of time. A matching
    // reply, either way, ends within 1.5 s.
    const Case cases[] = {
        {"right login accepted", checking, "secret1", AuthOutcome::Accepted, 0ms, 1500ms},
        {"wrong login refused by the reply", checking, "secret2", AuthOutcome::Refused, 0ms, 1500ms},
        {"reply with another token ignored", devices[1], "admin", AuthOutcome::Refused, 4900ms, 6000ms},
        {"no reply", devices[2], "admin", AuthOutcome::Refused, 4900ms, 6000ms},
    };
    for (const Case& c : cases) {
        const std::string name = c.device.macText + ": " + c.what;
        const auto started = Clock::now();
        const AuthOutcome outcome = exchange.Authenticate(Target(c.device), u"admin", AsciiToUtf16(c.password), Sleep);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        Check(outcome == c.outcome && took >= c.atLeast && took <= c.atMost,
            name + " (" + OutcomeName(outcome) + " after " + std::to_string(took.count()) + " ms)");
        // Token() is read after Authenticate returns, so it is this request's token, which the
        // recorded line must carry as its UUID entry.
        const std::string line = OneRecord(record, name);
        Check(Contains(line,
                  {Field("request", "Authenticate"), AddressedTo(c.device, c.device.ip),
                      R"(["Type","Web"],["User","admin"],["Pwd",")" + std::string(c.password) + R"("],["UUID",")"
                          + Utf16ToUtf8(exchange.Token()) + "\"]"}),
            name + ": the request carried the login and the token");
    }
}

void CheckLateReply(const SimDevice& slow, CAuthExchange& exchange, RecordFile& record)
{
    const std::string name = slow.macText + ": late reply";
    // The slow device answers only after the exchange has given up, so this call must come back
    // refused.
    Check(exchange.Authenticate(Target(slow), u"admin", u"admin", Sleep) == AuthOutcome::Refused,
        name + ": the first request gave up before the device answered");
    const std::u16string firstToken = exchange.Token();
    bool stored = false;
    // Polls every 10 ms for up to 2 s until the stored result becomes 1, which shows that the late
    // acceptance was still received and stored.
    for (const auto end = Clock::now() + 2s; !stored && Clock::now() < end; Sleep(10ms))
        stored = exchange.Result() == 1;
    Check(stored, name + ": the acceptance of the first request arrived after it gave up");
    // The same login is refused again: the stored acceptance belongs to the first token and must
    // not count for the new one.
    const AuthOutcome second = exchange.Authenticate(Target(slow), u"admin", u"admin", Sleep);
    Check(second == AuthOutcome::Refused,
        name + ": the second request was not satisfied by it (" + OutcomeName(second) + ")");
    // Both requests are read at once. The first line must carry the saved first token, the second
    // the current one, and the two tokens must differ.
    const std::vector<std::string> lines = record.Next(2);
    Check(lines.size() == 2 && Contains(lines[0], {Utf16ToUtf8(firstToken)})
            && Contains(lines[1], {Utf16ToUtf8(exchange.Token())}) && firstToken != exchange.Token(),
        name + ": two requests with different tokens reached the device");
}

void CheckUpdates(const std::vector<SimDevice>& devices, RecordFile& record)
{
    const SimDevice& device = devices[0];
    struct Case {
        const char* what;
        const SimDevice& device;
        SettingsLines lines;
        UpdateOutcome outcome;
        std::string items; // the "items" array as recorded
    };
    // The DHCP cases show what MakeNetworkSettingsLines produces. With DHCP on, only the type line
    // with 0 is sent. With DHCP off, the type is 2 and all five addresses follow, and the empty
    // secondary DNS is still sent with its key.
    const Case cases[] = {
        {"DHCP on sends one line, acknowledged OK", device,
            MakeNetworkSettingsLines(
                true, u"198.18.3.1", u"198.18.0.1", u"255.254.0.0", u"198.18.0.53", u"198.18.0.54"),
            UpdateOutcome::Succeeded, R"("items":["Config.Network.LAN.Type=0"])"},
        {"DHCP off sends six lines, an empty one with its key, acknowledged OK", device,
            MakeNetworkSettingsLines(false, u"198.18.3.1", u"198.18.0.1", u"255.254.0.0", u"198.18.0.53", u""),
            UpdateOutcome::Succeeded,
            R"("items":["Config.Network.LAN.Type=2","Config.Network.LAN.StaticIP=198.18.3.1",)"
            R"("Config.Network.LAN.DefaultGateway=198.18.0.1","Config.Network.LAN.SubnetMask=255.254.0.0",)"
            R"("Config.Network.LAN.PrimaryDNS=198.18.0.53","Config.Network.LAN.SecondaryDNS="])"},
        {"acknowledged \"ok\" is a failure", devices[4], {{u"Config.Network.LAN.Type", u"0"}}, UpdateOutcome::Failed,
            R"("items":["Config.Network.LAN.Type=0"])"},
        // '&' and '<' go escaped, '>' as it is.
        {"acknowledged \"Fail\" is a failure", devices[5], {{u"Config.Test.Text", u"a>b&c<d"}}, UpdateOutcome::Failed,
            R"("items":["Config.Test.Text=a>b&amp;c&lt;d"])"},
        {"no acknowledgement is a failure", devices[6], {{u"Config.Network.LAN.Type", u"0"}}, UpdateOutcome::Failed,
            R"("items":["Config.Network.LAN.Type=0"])"},
    };
    for (const Case& c : cases) {
        const std::string name = c.device.macText + ": Update, " + c.what;
        const UPDATE_RESULT_T result = UpdateDeviceSettings(Target(c.device), c.lines, Sleep);
        Check(result.outcome == c.outcome, name + " (" + OutcomeName(result.outcome) + ")");
        const std::string line = OneRecord(record, name);
        // c.items is matched as one substring, so the order, count and escaping of the items must
        // all equal the recorded array.
        Check(Contains(line, {Field("request", "UpdateConfig"), AddressedTo(c.device, c.device.ip), c.items}),
            name + ": the device received exactly these lines");
    }
}

void CheckRemoteControl(const SimDevice& device, RecordFile& record)
{
    struct Case {
        std::u16string_view command;
        std::string ip;
    };
    // Reset goes to the listed address, Reboot to whatever address the caller gives.
    const Case cases[] = {{kRemoteResetToFactory, device.ip}, {kRemoteReboot, "198.18.3.77"}};
    for (const Case& c : cases) {
        const std::string command = Utf16ToUtf8(c.command);
        const std::string name = device.macText + ": " + command + " to " + c.ip;
        // A zero from SendRemoteControl counts as built and sent; delivery is then confirmed from
        // the record line, which must show an empty error field.
        Check(SendRemoteControl(Target(device, c.ip), c.command) == 0, name + " built and sent");
        const std::string line = OneRecord(record, name);
        Check(Contains(line,
                  {Field("request", "RemoteControl"), AddressedTo(device, c.ip), Field("type", command),
                      Field("error", "")}),
            name + ": reached the device");
    }
}

} // namespace

void CheckDeviceOperations(const std::vector<SimDevice>& devices, const std::string& recordPath)
{
    // The scenarios index devices[0] to devices[6], so fewer than seven devices fails once and
    // runs nothing.
    if (devices.size() < 7) {
        Check(false, "the operations scenario has its seven devices");
        return;
    }
    // One record is shared by all the checks below, each taking its own lines in turn. Their order
    // and the one-request-per-operation count keep the lines aligned.
    RecordFile record(recordPath);

    CAuthExchange exchange;
    // The exchange only compares and stores on the worker thread; it is unregistered before it goes.
    CControl::GetInstance()->SetAuthAckCallback(exchange.Callback());
    CheckAuthentication(devices, exchange, record);
    CheckLateReply(devices[3], exchange, record);
    // Cleared once the authentication checks are done; the update and remote-control checks below
    // do not use the exchange.
    CControl::GetInstance()->SetAuthAckCallback({});

    CheckUpdates(devices, record);
    CheckRemoteControl(devices[0], record);
}
