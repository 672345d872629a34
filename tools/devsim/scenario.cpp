// Scenario files: an INI text with [device.N] sections and a [generate] pattern.
#include "tools/devsim/scenario.h"

#include "base/ini_reader.h"
#include "base/ipv4_text.h"
#include "base/wide_text.h"

#include <arpa/inet.h>

#include <cstdio>
#include <optional>

namespace {

// One section of the scenario; an empty document stands for "no file, only defaults".
struct Properties {
    // The document is held by reference, so a Properties must not outlive the CIniDocument it
    // names.
    const CIniDocument& document;
    std::u16string section;
};

constexpr char kGenerateSection[] = "generate";
constexpr char kDevicePrefix[] = "device.";

std::string ReplaceIndex(std::string text, int index)
{
    const std::string mark = "{n}";
    const std::string value = std::to_string(index);
    // Each "{n}" is replaced by the index, e.g. "SIM-{n}" with index 3 gives "SIM-3"; the search
    // resumes after the inserted digits.
    for (auto pos = text.find(mark); pos != std::string::npos; pos = text.find(mark, pos + value.size()))
        text.replace(pos, mark.size(), value);
    return text;
}

bool ParseMac(const std::string& text, std::uint8_t (&mac)[6])
{
    unsigned bytes[6] = {};
    char tail = 0;
    // The trailing %c makes sscanf return 7 when text follows the sixth byte, so
    // "02:5E:00:00:00:01x" is refused, as is anything with fewer than six fields; each byte may
    // have one or two hex digits.
    if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4],
            &bytes[5], &tail)
        != 6)
        return false;
    for (int i = 0; i < 6; ++i)
        mac[i] = static_cast<std::uint8_t>(bytes[i]);
    return true;
}

std::string MacText(const std::uint8_t (&mac)[6])
{
    char text[13] = {};
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

void AddToMac(std::uint8_t (&mac)[6], std::uint64_t offset)
{
    // The MAC is read as a 48-bit big-endian number so the offset carries across bytes, e.g.
    // ...:00:FF plus 1 gives ...:01:00; bits above 48 are dropped when the six bytes are written
    // back.
    std::uint64_t value = 0;
    for (std::uint8_t byte : mac)
        value = (value << 8) | byte;
    value += offset;
    for (int i = 5; i >= 0; --i) {
        mac[i] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

bool AddToIp(const std::string& text, std::uint32_t offset, std::string& out)
{
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1)
        return false;
    address.s_addr = htonl(ntohl(address.s_addr) + offset);
    out = Ipv4Text(Ipv4OctetsOf(address.s_addr));
    return true;
}

std::string Get(const Properties& properties, const std::string& key, const std::string& fallback)
{
    const auto found = properties.document.Find(properties.section, AsciiToUtf16(key));
    // A key that is present with an empty value yields the empty string, not the fallback.
    return found ? Utf16ToUtf8(*found) : fallback;
}

bool GetInt(const Properties& properties, const std::string& key, int fallback, int& out, std::string& error)
{
    // A missing key yields the fallback's own text, which then parses like a value from the file.
    const std::string text = Get(properties, key, std::to_string(fallback));
    try {
        std::size_t used = 0;
        out = std::stoi(text, &used);
        // Trailing text such as "12ms" leaves `used` short of the length and is refused;
        // non-numbers and out-of-range values throw and are refused too.
        if (used == text.size())
            return true;
    } catch (const std::exception&) {
    }
    error = key + " is not a number: " + text;
    return false;
}

bool ParseAuthReply(const std::string& text, AuthReply& out)
{
    // Names must match exactly, including case.
    const std::pair<const char*, AuthReply> names[] = {{"check", AuthReply::Check}, {"ok", AuthReply::Accept},
        {"refuse", AuthReply::Refuse}, {"other_token", AuthReply::OtherToken}, {"none", AuthReply::None}};
    for (const auto& [name, reply] : names) {
        if (text == name) {
            out = reply;
            return true;
        }
    }
    return false;
}

// One device from its properties; `offset` advances MAC and IP of generated devices.
bool BuildDevice(const Properties& properties, int index, std::uint32_t offset, SimDevice& device, std::string& error)
{
    // The key is read again for the message so it shows the file's text; the built-in default
    // always parses.
    if (!ParseMac(Get(properties, "mac", "02:5E:00:00:00:01"), device.mac)) {
        error = "bad mac: " + Get(properties, "mac", "");
        return false;
    }
    AddToMac(device.mac, offset);
    device.macText = MacText(device.mac);
    if (!AddToIp(Get(properties, "ip", "198.18.1.1"), offset, device.ip)) {
        error = "bad ip: " + Get(properties, "ip", "");
        return false;
    }
    device.model = ReplaceIndex(Get(properties, "model", "SIM-{n}"), index);
    // The fallback is the field's initial value, the SimDevice default firmware.
    device.firmware = ReplaceIndex(Get(properties, "firmware", device.firmware), index);
    device.deviceId = ReplaceIndex(Get(properties, "device_id", "0101{n}"), index);
    device.deviceName = ReplaceIndex(Get(properties, "device_name", "Simulated device {n}"), index);
    const std::string envelope = Get(properties, "envelope", "iv");
    // With "mixed", odd indexes get the IV header and even ones do not: generated devices 1, 2, 3
    // come out iv, plain, iv.
    if (envelope == "iv" || envelope == "plain")
        device.withIvHeader = envelope == "iv";
    else if (envelope == "mixed")
        device.withIvHeader = index % 2 == 1;
    else {
        error = "envelope must be iv, plain or mixed: " + envelope;
        return false;
    }
    // Evaluation stops at the first bad number, whose message GetInt has already put in `error`.
    if (!GetInt(properties, "ack_id", 257, device.ackId, error)
        || !GetInt(properties, "auth_fail_result", 1, device.authFailResult, error)
        || !GetInt(properties, "auth_delay_ms", 0, device.authDelayMs, error)
        || !GetInt(properties, "config_delay_ms", 0, device.configDelayMs, error)
        || !GetInt(properties, "reboot_delay_ms", 2000, device.rebootDelayMs, error))
        return false;
    if (!ParseAuthReply(Get(properties, "auth_reply", "check"), device.authReply)) {
        error = "auth_reply must be check, ok, refuse, other_token or none: " + Get(properties, "auth_reply", "");
        return false;
    }
    if (device.ackId != 257 && device.ackId != 11) {
        error = "ack_id must be 257 or 11";
        return false;
    }
    device.ackResult = Get(properties, "ack_result", "OK");

    auto& settings = device.settings;
    settings[kKeyLanType] = Get(properties, "lan_type", "2");
    // The static IP is the offset address computed above, not a key of the file.
    settings[kKeyStaticIp] = device.ip;
    settings[kKeyDefaultGateway] = Get(properties, "gateway", "198.18.0.254");
    settings[kKeySubnetMask] = Get(properties, "netmask", "255.254.0.0");
    settings[kKeyPrimaryDns] = Get(properties, "dns1", "198.18.0.53");
    settings[kKeySecondaryDns] = Get(properties, "dns2", "");
    settings[kKeyWebUser] = Get(properties, "user", "admin");
    settings[kKeyWebPassword] = Get(properties, "password", "admin");
    settings[kKeyStatusIp] = device.ip;
    // At start the status keys copy the network values, and the copy goes into `defaults` below,
    // which later gives the DHCP status values.
    settings[kKeyStatusGateway] = settings[kKeyDefaultGateway];
    settings[kKeyStatusNetmask] = settings[kKeySubnetMask];
    settings[kKeyStatusPrimaryDns] = settings[kKeyPrimaryDns];
    settings[kKeyStatusSecondaryDns] = settings[kKeySecondaryDns];
    // This loop runs after the keys above, so any "Config." key in the section overrides them,
    // with {n} replaced by the index.
    for (const auto& [wideKey, value] : properties.document.Entries(properties.section)) {
        const std::string key = Utf16ToUtf8(wideKey);
        if (key.rfind("Config.", 0) == 0)
            settings[key] = ReplaceIndex(Utf16ToUtf8(value), index);
    }
    // The snapshot is taken last, so a factory reset restores the file's overrides as well.
    device.defaults = settings;
    return true;
}

// The scenario file as an INI document. Lines the reader would skip are refused here ('#' starts
// a comment too), so a typing error does not quietly leave a device with its defaults.
bool ReadScenario(const std::string& path, CIniDocument& document, std::string& error)
{
    const std::optional<std::string> text = ReadWholeFile(path);
    if (!text) {
        error = "cannot read " + path;
        return false;
    }
    document = CIniDocument::Parse(*text);
    for (const auto& line : document.IgnoredLines()) {
        // Only '#' comment lines may be skipped by the reader; any other skipped line fails with
        // its line number.
        if (line.text.front() != u'#') {
            error = path + ":" + std::to_string(line.number) + ": expected [section] or key = value";
            return false;
        }
    }
    return true;
}

bool Generate(const Properties& pattern, int count, std::vector<SimDevice>& devices, std::string& error)
{
    // Indexes start at 1 but offsets at 0, so the first generated device keeps the pattern's MAC
    // and IP and gets index 1.
    for (int i = 0; i < count; ++i) {
        SimDevice device;
        if (!BuildDevice(pattern, i + 1, static_cast<std::uint32_t>(i), device, error))
            return false;
        devices.push_back(std::move(device));
    }
    return true;
}

} // namespace

bool LoadScenario(const std::string& path, int count, std::vector<SimDevice>& devices, std::string& error)
{
    CIniDocument document;
    // With an empty path nothing is read: the document stays empty, there are no sections, and
    // only built-in defaults apply.
    if (!path.empty() && !ReadScenario(path, document, error))
        return false;
    // The pattern names [generate] even when the file lacks it; every lookup then falls back to
    // its default.
    Properties pattern{document, AsciiToUtf16(kGenerateSection)};
    int generated = 0;
    for (const std::u16string& wideName : document.Sections()) {
        const std::string name = Utf16ToUtf8(wideName);
        const Properties properties{document, wideName};
        if (name == kGenerateSection) {
            if (!GetInt(properties, "count", 0, generated, error))
                return false;
        } else if (name.rfind(kDevicePrefix, 0) == 0) {
            SimDevice device;
            int index = 0;
            try {
                // The number follows the 7 characters of "device."; stoi takes a leading number,
                // so "device.3x" gives 3, while "device.x" throws.
                index = std::stoi(name.substr(sizeof kDevicePrefix - 1));
            } catch (const std::exception&) {
                error = "section [" + name + "] needs a number";
                return false;
            }
            // Explicit devices get offset 0, so their MAC and IP are used as written.
            if (!BuildDevice(properties, index, 0, device, error)) {
                error = "[" + name + "]: " + error;
                return false;
            }
            devices.push_back(std::move(device));
        } else {
            error = "unknown section [" + name + "]";
            return false;
        }
    }
    // A count of 0 or more overrides the file's [generate] count, which defaults to 0; generated
    // devices are appended after the explicit ones.
    if (count >= 0)
        generated = count;
    return Generate(pattern, generated, devices, error);
}

std::vector<SimDevice> GenerateDevices(int count)
{
    std::vector<SimDevice> devices;
    std::string error;
    const CIniDocument none;
    // Generate's result and message are ignored here; with an empty document every value is a
    // built-in default.
    Generate({none, {}}, count, devices, error);
    return devices;
}

void ApplyLanSettings(SimDevice& device)
{
    auto& settings = device.settings;
    // Type "2" is static addressing; for any other type the status values come from `defaults`,
    // the addresses the device started with.
    const bool isStatic = settings[kKeyLanType] == "2";
    const auto& source = isStatic ? settings : device.defaults;
    const std::pair<const char*, const char*> statusFrom[] = {
        {kKeyStatusIp, isStatic ? kKeyStaticIp : kKeyStatusIp},
        {kKeyStatusGateway, isStatic ? kKeyDefaultGateway : kKeyStatusGateway},
        {kKeyStatusNetmask, isStatic ? kKeySubnetMask : kKeyStatusNetmask},
        {kKeyStatusPrimaryDns, isStatic ? kKeyPrimaryDns : kKeyStatusPrimaryDns},
        {kKeyStatusSecondaryDns, isStatic ? kKeySecondaryDns : kKeyStatusSecondaryDns},
    };
    for (const auto& [status, from] : statusFrom) {
        const auto found = source.find(from);
        // A source key that is missing gives an empty status value.
        settings[status] = found == source.end() ? std::string() : found->second;
    }
    // The device's address follows the status IP, so later replies such as DiscoverAck report the
    // new one.
    device.ip = settings[kKeyStatusIp];
}
