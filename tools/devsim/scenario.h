// The simulated devices: their identities and settings, read from a scenario file or generated.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Keys of the LAN settings a device reports and accepts.
inline constexpr char kKeyLanType[] = "Config.Network.LAN.Type";
inline constexpr char kKeyStaticIp[] = "Config.Network.LAN.StaticIP";
inline constexpr char kKeyDefaultGateway[] = "Config.Network.LAN.DefaultGateway";
inline constexpr char kKeySubnetMask[] = "Config.Network.LAN.SubnetMask";
inline constexpr char kKeyPrimaryDns[] = "Config.Network.LAN.PrimaryDNS";
inline constexpr char kKeySecondaryDns[] = "Config.Network.LAN.SecondaryDNS";
inline constexpr char kKeyStatusIp[] = "Config.Status.IP";
inline constexpr char kKeyStatusGateway[] = "Config.Status.Gateway";
inline constexpr char kKeyStatusNetmask[] = "Config.Status.Netmask";
inline constexpr char kKeyStatusPrimaryDns[] = "Config.Status.PrimaryDNS";
inline constexpr char kKeyStatusSecondaryDns[] = "Config.Status.SecondaryDNS";
inline constexpr char kKeyWebUser[] = "Config.Settings.WEB_LOGIN.User";
inline constexpr char kKeyWebPassword[] = "Config.Settings.WEB_LOGIN.Password";

// How a device answers an Authenticate request.
enum class AuthReply {
    Check,      // Result 0 for its own web login, auth_fail_result otherwise
    Accept,     // Result 0 whatever the login
    Refuse,     // auth_fail_result whatever the login
    OtherToken, // Result 0, but with a token that is not the request's
    None,       // no reply at all
};

// The ack_result that makes a device leave an UpdateConfig unanswered.
inline constexpr char kAckResultNone[] = "none";

struct SimDevice {
    std::uint8_t mac[6] = {};
    std::string macText; // 12 upper-case hexadecimal digits
    std::string ip;
    std::string model; // empty: the device reports no model
    std::string firmware = "113.30.10.114";
    std::string deviceId;
    std::string deviceName;
    bool withIvHeader = true;
    int ackId = 257;              // 257 (key = MAC) or 11 (key "16B2A58162AD")
    std::string ackResult = "OK"; // anything else refuses the update; "none" sends no acknowledgement
    AuthReply authReply = AuthReply::Check;
    int authFailResult = 1; // Result of a refused login
    int authDelayMs = 0;    // time before the AuthenticateAck leaves
    int configDelayMs = 0;  // time before the ReportConfig leaves
    int rebootDelayMs = 2000;
    std::map<std::string, std::string> settings;
    std::map<std::string, std::string> defaults; // restored by ResetToFactory
};

// Reads the scenario; `count` >= 0 replaces the number of generated devices. False with a
// message in `error` for a file that cannot be read or a value that makes no sense.
bool LoadScenario(const std::string& path, int count, std::vector<SimDevice>& devices, std::string& error);
// Only generated devices, from the built-in pattern.
std::vector<SimDevice> GenerateDevices(int count);

// Makes the status keys follow the LAN settings after an update: static addressing shows the
// static values, DHCP the addresses the device started with.
void ApplyLanSettings(SimDevice& device);
