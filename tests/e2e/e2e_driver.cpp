// End-to-end driver: runs the real capture transport, control core and message handling against
// the device simulator in the neighbouring network namespace and checks every exchange.
#include "e2e_checks.h"

#include "base/log.h"
#include "base/wide_text.h"
#include "core/comm_control.h"
#include "core/control.h"
#include "core/device_operations.h"
#include "core/privileged_start.h"
#include "protocol/msg_handle.h"
#include "tests/support/device_table_size.h"
#include "tools/devsim/netns_guard.h"
#include "tools/devsim/scenario.h"
#include "transport/mac_proto_control.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Counted by Check; main turns it into the exit status.
int g_failures = 0;

} // namespace

void Check(bool ok, const std::string& what)
{
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what.c_str());
    // Flushed after each line because the driver ends with std::_Exit, which does not flush stdio
    // buffers; without this, PASS and FAIL lines could be lost.
    std::fflush(stdout);
    if (!ok)
        ++g_failures;
}

namespace {

using namespace std::chrono_literals;

// Collects the log datagrams the engine sends to 127.0.0.1:106 in this namespace.
class LogCollector {
public:
    bool Start()
    {
        // Binds the log receiver's port on loopback in this namespace, where the engine sends its
        // log datagrams.
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(kLogReceiverPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // When socket fails, the short-circuit skips bind; either failure returns false, which
        // main records as a failed check.
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return false;
        // Detached: the thread loops on recv forever and ends only with the process, which main
        // ends with std::_Exit.
        std::thread([this] { Receive(); }).detach();
        return true;
    }

    // Scans every line received since Start; lines are never removed, so a match may come from a
    // line logged before the caller's action.
    bool Seen(const std::u16string& part)
    {
        std::lock_guard lock(m_lock);
        for (const auto& line : m_lines) {
            if (line.find(part) != std::u16string::npos)
                return true;
        }
        return false;
    }

    bool WaitFor(const std::u16string& part, std::chrono::milliseconds budget)
    {
        for (auto end = std::chrono::steady_clock::now() + budget; std::chrono::steady_clock::now() < end;) {
            if (Seen(part))
                return true;
            std::this_thread::sleep_for(20ms);
        }
        // One last look after the deadline catches a line that came in during the final sleep.
        return Seen(part);
    }

private:
    void Receive()
    {
        // 2048 bytes hold the largest log datagram, 36 header bytes plus 511 two-byte units, with
        // room to spare.
        std::uint8_t buffer[2048];
        for (;;) {
            const ssize_t size = ::recv(m_socket, buffer, sizeof buffer, 0);
            DecodedLogLine line;
            std::string error;
            // Failed receives and datagrams that do not decode are skipped without notice.
            if (size > 0 && DecodeLogDatagram(buffer, static_cast<std::size_t>(size), line, error)) {
                std::lock_guard lock(m_lock);
                m_lines.push_back(line.text);
            }
        }
    }

    int m_socket = -1;
    std::mutex m_lock;
    std::vector<std::u16string> m_lines;
};

LogCollector g_log;

std::u16string U16(const std::string& text)
{
    return AsciiToUtf16(text);
}

void Address(MAC_PACKET_T& packet, const SimDevice& device)
{
    // Addresses the packet to one device by IP, MAC and the device port.
    CopyTextIfFits(packet.szIP, U16(device.ip));
    std::memcpy(packet.mac, device.mac, 6);
    packet.nPort = kDevicePort;
}

int ModeFor(const SimDevice& device)
{
    // The envelope mode the engine recorded for this MAC, turned into the mode the builders take;
    // the device must have been heard first.
    return ModeForEnvelope(CControl::GetInstance()->GetEnvelopeMode(U16(device.macText)));
}

void SendDiscover(int mode)
{
    DISCOVER_MSG_T msg{};
    CopyTextIfFits(msg.szProtocal, u"2.0");
    CopyTextIfFits(msg.szExtension, u"-1");
    CopyTextIfFits(msg.szFlag, u"5");
    MAC_PACKET_T packet{};
    int length = 0;
    // The body is written after kMsgHeaderSize bytes, leaving room for the header FinishPacket
    // fills with type and length.
    CMsgHandle::BuildDiscoverMsg(packet.data + kMsgHeaderSize, &msg, &length, mode);
    FinishPacket(packet, kSentVersionBits | MSG_DISCOVER, length);
    CopyTextIfFits(packet.szIP, u"238.8.8.1");
    const std::uint8_t group[6] = {0x01, 0x00, 0x5E, 0x08, 0x08, 0x01};
    std::memcpy(packet.mac, group, 6);
    packet.nPort = kDevicePort;
    CMacProtoControl::GetInstance()->SendToAll(&packet);
}

bool WaitForDevices(std::size_t count, std::chrono::milliseconds budget)
{
    for (auto end = std::chrono::steady_clock::now() + budget; std::chrono::steady_clock::now() < end;) {
        // At least, not exactly: extra devices in the table do not fail the wait.
        if (DeviceTableSize() >= count)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return DeviceTableSize() >= count;
}

// Order matters: RequestConfig puts key i into item i, and ReportMatches expects item i of the
// report to be that key.
const std::vector<std::string> kReportKeys = {kKeyLanType, kKeyStatusIp, kKeyStatusGateway, kKeyStatusNetmask,
    kKeyStatusPrimaryDns, kKeyStatusSecondaryDns, kKeyWebUser, kKeyWebPassword};

// RequestConfig for the keys above; false when no report came within 20 x 100 ms.
bool RequestConfig(const SimDevice& device, REPORT_CONFIG_MSG_T& report)
{
    REPORT_CONFIG_MSG_T request{};
    CopyTextIfFits(request.szProtocal, u"2.0");
    for (std::size_t i = 0; i < kReportKeys.size(); ++i)
        CopyTextIfFits(request.module.szItem[i], U16(kReportKeys[i]));
    MAC_PACKET_T packet{};
    int length = 0;
    CMsgHandle::BuildRequestConfigMsg(
        packet.data + kMsgHeaderSize, &request, &length, U16(device.macText), ModeFor(device));
    FinishPacket(packet, kSentVersionBits | MSG_REQUEST_CONFIG, length);
    Address(packet, device);
    // The wait is armed before sending, so a reply that arrives at once is still caught.
    CControl::GetInstance()->SetWaitMacAndCrc(U16(device.macText), 0);
    CMacProtoControl::GetInstance()->SendToAll(&packet);
    // 20 polls of 100 ms, 2 s in all.
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(100ms);
        if (CControl::GetInstance()->GetWaitReport(&report))
            return true;
    }
    return false;
}

bool ReportMatches(
    const SimDevice& device, const REPORT_CONFIG_MSG_T& report, const std::map<std::string, std::string>& settings)
{
    for (std::size_t i = 0; i < kReportKeys.size(); ++i) {
        // settings.at throws std::out_of_range when the scenario lacks a key; the expected item is
        // "key=value", so an empty value gives "key=".
        const std::u16string expected = U16(kReportKeys[i] + "=" + settings.at(kReportKeys[i]));
        if (FieldView(report.module.szItem[i]) != expected) {
            std::printf("  %s item %zu: got '%s', want '%s'\n", device.macText.c_str(), i,
                Utf16ToUtf8(FieldView(report.module.szItem[i])).c_str(), Utf16ToUtf8(expected).c_str());
            return false;
        }
    }
    return true;
}

// Authenticate; the device's Result, or -999 when no matching reply came within 5 s.
int Authenticate(
    const SimDevice& device, const std::string& user, const std::string& password, const std::u16string& uuid)
{
    std::atomic<int> result{-999};
    // Only acks carrying this call's uuid count, so a late reply to an earlier attempt with
    // another uuid cannot set the result.
    CControl::GetInstance()->SetAuthAckCallback([&result, uuid](COMMON_ACK_T* ack) {
        if (ack && FieldView(ack->szUUID) == uuid)
            result = ack->nResult;
    });
    AUTHENTICATE_MSG_T msg{};
    CopyTextIfFits(msg.szUser, U16(user));
    CopyTextIfFits(msg.szPwd, U16(password));
    CopyTextIfFits(msg.szUUID, uuid);
    MAC_PACKET_T packet{};
    int length = 0;
    CMsgHandle::BuildRequestAuthenticate(
        packet.data + kMsgHeaderSize, &msg, &length, U16(device.macText), ModeFor(device));
    FinishPacket(packet, kSentVersionBits | MSG_AUTHENTICATE, length);
    Address(packet, device);
    CMacProtoControl::GetInstance()->SendToAll(&packet);
    // 50 polls of 100 ms, 5 s in all.
    for (int i = 0; i < 50 && result == -999; ++i)
        std::this_thread::sleep_for(100ms);
    // Cleared before returning, because the callback refers to result, which ends with this call.
    CControl::GetInstance()->SetAuthAckCallback({});
    return result;
}

// UpdateConfig with "key=value" lines; the acknowledgement's Result, or "" without one in 2 s.
std::string UpdateConfig(const SimDevice& device, const std::vector<std::string>& lines)
{
    REPORT_CONFIG_MSG_T request{};
    CopyTextIfFits(request.szProtocal, u"2.0");
    for (std::size_t i = 0; i < lines.size(); ++i)
        CopyTextIfFits(request.module.szItem[i], U16(lines[i]));
    MAC_PACKET_T packet{};
    // This builder fills the whole packet, header included, so no FinishPacket follows, unlike the
    // other requests here; a nonzero return yields "build failed".
    if (CMsgHandle::BuildUpdateConfigMsg(&packet, &request, U16(device.macText), ModeFor(device)) != 0)
        return "build failed";
    Address(packet, device);
    // Armed before sending, as in RequestConfig, so an immediate acknowledgement is not missed.
    CControl::GetInstance()->SetWaitMacAndCrc(U16(device.macText), 0);
    CMacProtoControl::GetInstance()->SendToAll(&packet);
    DEVICE_ACK_T ack{};
    // 200 polls of 10 ms, 2 s in all.
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(10ms);
        if (CControl::GetInstance()->GetWaitAck(&ack))
            return Utf16ToUtf8(FieldView(ack.szResult));
    }
    return "";
}

void RemoteControl(const SimDevice& device, std::u16string_view command)
{
    // Identifies the device by MAC text and IP; no reply is awaited here.
    SendRemoteControl({U16(device.macText), U16(device.ip)}, command);
}

// What config/ModelName.ini beside the program names the firmware versions of the scenario's
// devices that report no model; written out so that the lookup is checked, not used as its own
// expectation.
const std::map<std::string, std::string> kModelNamesByFirmware = {
    {"113.30.10.114", "Aster IP-Intercom 7"},
};

std::u16string ExpectedModel(const SimDevice& device)
{
    if (!device.model.empty())
        return U16(device.model);
    const auto found = kModelNamesByFirmware.find(device.firmware);
    // A device with no model and no entry gets a text no device lists, so its check fails with
    // that text in its message.
    return found == kModelNamesByFirmware.end() ? u"(no expected model for firmware " + U16(device.firmware) + u")"
                                                : U16(found->second);
}

void CheckDeviceTable(const std::vector<SimDevice>& devices)
{
    Check(WaitForDevices(devices.size(), 5s), "all " + std::to_string(devices.size()) + " devices discovered");
    // The copy is a linked list through pNext, searched once per device and freed with
    // FreeDeviceList after all are checked.
    DEVICE_ITEM_T* list = CControl::GetInstance()->CopyDeviceList();
    for (const SimDevice& device : devices) {
        const DEVICE_ITEM_T* item = list;
        while (item && FieldView(item->szMAC) != U16(device.macText))
            item = item->pNext;
        if (!item) {
            Check(false, device.macText + " listed");
            continue;
        }
        const std::u16string model = ExpectedModel(device);
        // Printed before the Check so a mismatch shows which model was listed instead.
        if (FieldView(item->szModel) != model)
            std::printf(
                "  %s model: got '%s'\n", device.macText.c_str(), Utf16ToUtf8(FieldView(item->szModel)).c_str());
        Check(FieldView(item->szIP) == U16(device.ip) && FieldView(item->szModel) == model
                && FieldView(item->szDeviceID) == U16(device.deviceId)
                && FieldView(item->szFirmware) == U16(device.firmware),
            device.macText + " listed with IP, model '" + Utf16ToUtf8(model) + "', device ID and firmware");
        // The engine must have learned each device's envelope from its replies: a device with the
        // IV header maps to kModeWithIv, the others to kModePlainIv.
        Check(ModeFor(device) == (device.withIvHeader ? kModeWithIv : kModePlainIv),
            device.macText + std::string(" envelope mode ") + (device.withIvHeader ? "with IV" : "without IV"));
    }
    CControl::FreeDeviceList(list);
}

// The first device with that envelope kind, acknowledgement id and result, or null when the
// scenario has none.
const SimDevice* FindDevice(const std::vector<SimDevice>& devices, bool withIv, int ackId, const std::string& ackResult)
{
    for (const SimDevice& device : devices) {
        if (device.withIvHeader == withIv && device.ackId == ackId && device.ackResult == ackResult)
            return &device;
    }
    return nullptr;
}

void CheckConfigurationFlows(const std::vector<SimDevice>& devices)
{
    for (bool withIv : {true, false}) {
        // For each envelope kind, a device that acknowledges with id 257 and result OK.
        const SimDevice* device = FindDevice(devices, withIv, 257, "OK");
        if (!device) {
            Check(false, std::string("scenario has an OK device ") + (withIv ? "with IV" : "without IV"));
            continue;
        }
        const std::string name = device->macText + (withIv ? " (IV)" : " (no IV)");
        REPORT_CONFIG_MSG_T report{};
        Check(RequestConfig(*device, report) && ReportMatches(*device, report, device->settings),
            name + ": RequestConfig answered with the reported settings");

        const std::string user = device->settings.at(kKeyWebUser);
        const std::string password = device->settings.at(kKeyWebPassword);
        Check(Authenticate(*device, user, password, u"E2EtokenRight0123456789abcdefAB") == 0,
            name + ": right login accepted");
        // A distinct uuid keeps a stray reply to the right login from being taken as this call's
        // answer.
        const int refused = Authenticate(*device, user, password + "x", u"E2EtokenWrong0123456789abcdefAB");
        // -999 means no reply at all, so only a real refusal, a nonzero Result, passes.
        Check(refused != 0 && refused != -999, name + ": wrong login refused with Result " + std::to_string(refused));

        auto updated = device->settings;
        // The static IP stays the device's own address, so it remains reachable where the
        // following requests are sent.
        const std::vector<std::pair<std::string, std::string>> lines
            = {{kKeyLanType, "2"}, {kKeyStaticIp, device->ip}, {kKeyDefaultGateway, "198.18.0.1"},
                {kKeySubnetMask, "255.255.0.0"}, {kKeyPrimaryDns, "198.18.0.9"}, {kKeySecondaryDns, ""}};
        std::vector<std::string> text;
        for (const auto& [key, value] : lines)
            text.push_back(key + "=" + value);
        // The status keys the next report should show after the update; all other keys stay as in
        // the scenario's settings.
        updated[kKeyStatusGateway] = "198.18.0.1";
        updated[kKeyStatusNetmask] = "255.255.0.0";
        updated[kKeyStatusPrimaryDns] = "198.18.0.9";
        updated[kKeyStatusSecondaryDns] = "";
        Check(UpdateConfig(*device, text) == "OK", name + ": UpdateConfig acknowledged with OK");
        Check(RequestConfig(*device, report) && ReportMatches(*device, report, updated), name + ": update applied");

        RemoteControl(*device, kRemoteResetToFactory);
        // Remote control awaits no reply, so a fixed 300 ms pause gives the device time before the
        // report is requested.
        std::this_thread::sleep_for(300ms);
        Check(RequestConfig(*device, report) && ReportMatches(*device, report, device->defaults),
            name + ": ResetToFactory restored the defaults");
    }

    // A device acknowledging with id 11 instead of 257 must still release the update wait.
    if (const SimDevice* device = FindDevice(devices, true, 11, "OK"))
        Check(UpdateConfig(*device, {std::string(kKeyLanType) + "=2"}) == "OK",
            device->macText + ": acknowledgement id 11 releases the wait");
    else
        Check(false, "scenario has a device acknowledging with id 11");
    for (const SimDevice& device : devices) {
        // Only the first device with a non-OK result is tried; its update must return that result
        // and leave its settings as they were.
        if (device.ackResult != "OK") {
            Check(UpdateConfig(device, {std::string(kKeyLanType) + "=0"}) == device.ackResult,
                device.macText + ": refused update acknowledged with " + device.ackResult);
            REPORT_CONFIG_MSG_T report{};
            Check(RequestConfig(device, report) && ReportMatches(device, report, device.settings),
                device.macText + ": refused update changed nothing");
            break;
        }
    }

    // Rebooted last, after every other flow; the wait allows its reboot delay plus 3 s for the
    // boot-up notice to reach the log.
    const SimDevice& rebooted = devices.front();
    RemoteControl(rebooted, kRemoteReboot);
    Check(g_log.WaitFor(u"Device BootUp OK!", std::chrono::milliseconds(rebooted.rebootDelayMs + 3000)),
        rebooted.macText + ": reboot reached the device and its boot-up notice came back");
}

void CheckJunkIsDropped(const std::string& injectCommand, const std::vector<SimDevice>& devices)
{
    // Read before injecting so only the rise caused by these frames is compared.
    const std::uint64_t droppedBefore = GetCaptureCounters().dropped;
    const MAC_ADAPTER_T* adapter = CMacProtoControl::GetInstance()->m_listAdapters.front();
    // The MAC of the first adapter, as text, is appended as the inject command's last argument.
    const std::string command = injectCommand + " " + Utf16ToUtf8(MacBytesToText(adapter->mac));
    Check(std::system(command.c_str()) == 0, "junk frames injected");
    const struct {
        const char16_t* line;
        const char* what;
    } expected[] = {
        {u"MacProtoRecvThread failed: too short length.", "short frame logged"},
        {u"not IPv4/UDP", "non-IPv4 and non-UDP frames logged"},
        {u"IPv4 header not 20 bytes", "IP options logged"},
        {u"payload larger than a packet record", "oversize payload logged"},
        {u"Recv Multicast/UDP from(198.18.0.99:8500", "frame without magic from a non-device host logged"},
        {u"ParseDiscoverAckMsg failed.", "magic with a garbage body logged"},
    };
    // Each expected log line gets up to 2 s.
    for (const auto& e : expected)
        Check(g_log.WaitFor(e.line, 2s), e.what);
    // At least four drops; the frame without magic and the garbage body are checked only through
    // their log lines.
    Check(GetCaptureCounters().dropped >= droppedBefore + 4, "the four malformed frames counted as dropped");

    // Emptying the table and discovering again proves the receive path still works after the junk.
    CControl::GetInstance()->ClearDeviceList();
    SendDiscover(kModePlainIv);
    Check(WaitForDevices(devices.size(), 5s), "receive threads still running after the junk");
}

} // namespace

// In a namespace without a usable adapter, start-up must tell the user, run the installer beside
// the executable and end the process with 0; returning from Init would be the fault. As in the
// program, the message comes after every right is gone, from the reason the opening kept.
int RunWithoutAdapters()
{
    // Opens the handles and drops rights first; a failure is reported only after that, from the
    // outcome kept.
    const PrivilegedOpenOutcome opened = OpenHandlesAndDropRights();
    if (!opened.Succeeded())
        ReportOpenFailure(opened);
    // Expected never to return; the message and exit code 3 below run only when it does.
    StartEngineOnOpenHandles();
    std::printf("FAILED: Init returned without a usable adapter\n");
    std::fflush(stdout);
    // std::_Exit ends at once, without static destructors or atexit handlers and with engine
    // threads still running.
    std::_Exit(3);
}

// Starts the transport, sends one Discover on every adapter and prints the adapters it uses.
int ListUsedAdapters()
{
    // Same start order as main: the log's UDP side, the engine's threads, the capture transport,
    // then a Discover.
    CCommControl::GetInstance()->Udp().Init();
    CControl::GetInstance()->StartThreads();
    CMacProtoControl::GetInstance()->Init();
    SendDiscover(kModeWithIv);
    for (const MAC_ADAPTER_T* adapter : CMacProtoControl::GetInstance()->m_listAdapters)
        std::printf("adapter %s\n", Utf16ToUtf8(FieldView(adapter->szName)).c_str());
    std::fflush(stdout);
    std::_Exit(0);
}

int main(int argc, char** argv)
{
    // Each single-option mode checks the private namespace first and returns 2 outside one.
    if (argc == 2 && std::string_view(argv[1]) == "--no-adapter")
        return CheckPrivateNetworkNamespace("e2e_driver") ? RunWithoutAdapters() : 2;
    if (argc == 2 && std::string_view(argv[1]) == "--adapters")
        return CheckPrivateNetworkNamespace("e2e_driver") ? ListUsedAdapters() : 2;
    const bool operations = argc == 4 && std::string_view(argv[1]) == "--operations";
    // Operations mode needs four arguments; the default mode takes SCENARIO and INJECT-COMMAND.
    if (argc < 3 || (argc == 4 && !operations)) {
        std::fprintf(stderr,
            "usage: e2e_driver SCENARIO INJECT-COMMAND | e2e_driver --operations SCENARIO RECORD-FILE"
            " | e2e_driver --no-adapter | e2e_driver --adapters\n");
        return 2;
    }
    if (!CheckPrivateNetworkNamespace("e2e_driver"))
        return 2;
    std::vector<SimDevice> devices;
    std::string error;
    // The scenario path is argv[2] in operations mode and argv[1] otherwise; an empty scenario
    // counts as an error too.
    if (!LoadScenario(argv[operations ? 2 : 1], -1, devices, error) || devices.empty()) {
        std::fprintf(stderr, "e2e_driver: %s\n", error.c_str());
        return 2;
    }
    // Started before the engine, so the adapter line Init logs below is captured.
    Check(g_log.Start(), "log receiver on 127.0.0.1:106");
    CCommControl::GetInstance()->Udp().Init();
    CControl* control = CControl::GetInstance();
    control->StartThreads();
    CMacProtoControl::GetInstance()->Init();
    // Emptied before any Discover, so the table holds only devices answering in this run.
    control->ClearDeviceList();
    Check(g_log.WaitFor(u"CMacProtoControl::Init: Adding Adapter Name=", 2s), "adapter added by exact name");

    // One Discover in each envelope mode.
    SendDiscover(kModePlainIv);
    SendDiscover(kModeWithIv);
    if (operations) {
        Check(WaitForDevices(devices.size(), 5s), "all " + std::to_string(devices.size()) + " devices discovered");
        CheckDeviceOperations(devices, argv[3]);
    } else {
        CheckDeviceTable(devices);
        CheckConfigurationFlows(devices);
        CheckJunkIsDropped(argv[2], devices);
    }

    std::printf("%s: %d failed checks\n", g_failures ? "FAILED" : "PASSED", g_failures);
    std::fflush(stdout);
    // Exit status 1 on any failed check, 0 otherwise, without running destructors while the
    // engine's threads still run.
    std::_Exit(g_failures ? 1 : 0);
}
