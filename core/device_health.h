// The health of the discovered devices across Discover rounds: which went silent, which addresses
// two devices claim, which sit outside the subnet of the adapter that heard them and which run
// other firmware than their siblings. The window, `lanseeker-cli watch` and the Prometheus
// textfile all read it; none of them judges health itself.
#pragma once

#include "core/control.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr int kDefaultSilentRounds = 3;

// One device's answer in a round, as UTF-8 texts (the device's own are untrusted).
struct HEALTH_SIGHTING_T {
    std::string strMac;
    std::string strIp;
    std::string strModel;
    std::string strRoom;
    std::string strFirmware;
    std::string strInterface; // the adapter it was heard on
    std::string strAdapterIp; // that adapter's IPv4 address; empty when unknown
    int nAdapterPrefix = -1;  // and its prefix length; -1 when unknown
};

using HealthClock = std::chrono::system_clock;

// A device's latest answer as the tracker keeps it: the seven texts of a sighting packed into one
// string. Seven strings of their own made each of 100,000 tracked devices cost some 200 bytes
// more, most of them empty string objects.
class CHealthLast final {
public:
    CHealthLast() = default;
    explicit CHealthLast(const HEALTH_SIGHTING_T& sighting);

    std::string_view Mac() const { return Text(kMac); }
    std::string_view Ip() const { return Text(kIp); }
    std::string_view Model() const { return Text(kModel); }
    std::string_view Room() const { return Text(kRoom); }
    std::string_view Firmware() const { return Text(kFirmware); }
    std::string_view Interface() const { return Text(kInterface); }
    std::string_view AdapterIp() const { return Text(kAdapterIp); }
    int AdapterPrefix() const { return m_nAdapterPrefix; }
    // Whether it holds exactly this answer, which then needs no packing again.
    bool Holds(const HEALTH_SIGHTING_T& sighting) const;

private:
    enum : std::size_t { kMac, kIp, kModel, kRoom, kFirmware, kInterface, kAdapterIp, kTexts };
    std::string_view Text(std::size_t index) const;

    std::string m_packed;
    std::array<std::uint32_t, kTexts> m_ends{}; // where each text ends in m_packed
    int m_nAdapterPrefix = -1;
};

// One per tracked device, 100,000 of them at a large site: the firmware its model commonly runs
// is the tracker's (CommonFirmware), not a string in every device.
struct DEVICE_HEALTH_T {
    CHealthLast last; // the latest answer
    HealthClock::time_point lastSeen;
    // The round of its latest answer, counted from 1: Rounds() + 1 while that round is open.
    std::uint64_t nAnsweredRound = 0;
    int nMissedRounds = 0; // rounds since the latest answer
    bool bSilent = false;
    bool bIpConflict = false;
    bool bSubnetMismatch = false;
    bool bFirmwareDrift = false;
};

enum class HealthEventKind { Silent, Back, Conflict, ConflictResolved, SubnetMismatch, FirmwareDrift };

struct HEALTH_EVENT_T {
    HealthEventKind kind;
    std::string strMac;            // the device; empty for the two conflict events
    std::string strIp;             // the device's address, or the address in conflict
    std::vector<std::string> macs; // Conflict: every device answering from strIp
    // SubnetMismatch: the adapter's address/prefix; FirmwareDrift: the model's common firmware.
    std::string strDetail;
};

const char* HealthEventName(HealthEventKind kind);

// Not thread-safe: one owner feeds and reads it, or guards it with a lock of its own.
class CDeviceHealth final {
public:
    explicit CDeviceHealth(int silentAfterRounds = kDefaultSilentRounds, std::size_t maxDevices = kMaxDevices);

    // One answer of the open round, taken in as it comes: a device that answers twice counts
    // once and its last answer wins. A returning device is online again at once.
    void Answer(const HEALTH_SIGHTING_T& answer, HealthClock::time_point when);
    // Closes the open round and returns the events it brought: returns from silence and subnet
    // mismatches in the order of the answers, then the devices that fell silent, the conflicts
    // and the firmware drifts.
    std::vector<HEALTH_EVENT_T> CloseRound(HealthClock::time_point when);
    // A whole round at once: every answer, then the close.
    std::vector<HEALTH_EVENT_T> Round(const std::vector<HEALTH_SIGHTING_T>& answers, HealthClock::time_point when);
    // Forgets every device and when the last round closed, as a Refresh empties the list; the
    // round count stays.
    void Clear();

    // By MAC text.
    const std::map<std::string, DEVICE_HEALTH_T>& Devices() const { return m_devices; }
    const DEVICE_HEALTH_T* Find(const std::string& mac) const;
    // The firmware most online devices of the device's model ran when the latest round closed,
    // for a device whose own differed (bFirmwareDrift); empty for any other.
    std::string_view CommonFirmware(const DEVICE_HEALTH_T& device) const;
    // Address -> the MACs of the online devices answering from it, for addresses with two or more.
    const std::map<std::string, std::vector<std::string>, std::less<>>& Conflicts() const { return m_conflicts; }
    std::size_t OnlineCount() const { return m_devices.size() - m_nSilent; }
    std::size_t SilentCount() const { return m_nSilent; }
    // Devices, silent or not, whose latest answer came from outside the adapter's subnet.
    std::size_t SubnetMismatchCount() const { return m_nSubnetMismatches; }
    std::uint64_t Rounds() const { return m_nRounds; }
    // When the latest round since the last Clear closed; none before the first, when nothing is
    // known yet of which devices are online.
    std::optional<HealthClock::time_point> LastRound() const { return m_lastRound; }
    // Answers of new devices not tracked because the bound was reached with none silent.
    std::uint64_t UntrackedAnswers() const { return m_nUntracked; }

private:
    DEVICE_HEALTH_T* Track(const std::string& mac);
    void UpdateConflicts(std::vector<HEALTH_EVENT_T>& events);
    void UpdateFirmwareDrift(std::vector<HEALTH_EVENT_T>& events);

    int m_nSilentAfterRounds;
    std::size_t m_nMaxDevices;
    std::map<std::string, DEVICE_HEALTH_T> m_devices;
    std::map<std::string, std::vector<std::string>, std::less<>> m_conflicts;
    // Model -> its common firmware, for the models whose online devices run more than one.
    std::map<std::string, std::string, std::less<>> m_commonFirmware;
    std::size_t m_nSilent = 0;
    std::size_t m_nSubnetMismatches = 0;
    // Of the open round, in the order of its answers.
    std::vector<HEALTH_EVENT_T> m_answerEvents;
    std::uint64_t m_nRounds = 0;
    std::uint64_t m_nUntracked = 0;
    std::optional<HealthClock::time_point> m_lastRound;
    // The silent devices by when they were last seen, then by MAC (the devices' own keys): the
    // one that makes room for a new device is found at once, also when a flood of new senders
    // meets a full tracker.
    std::set<std::pair<HealthClock::time_point, std::string_view>> m_silentByAge;
};

// Whether the device's address lies outside the subnet of the adapter that heard it. A
// DiscoverAck carries no mask, so the adapter's prefix stands for the segment's. Nothing (no
// judgement) when either address is not a dotted quad or the prefix is unknown.
std::optional<bool> OutsideAdapterSubnet(std::string_view ip, std::string_view adapterIp, int adapterPrefix);
std::optional<bool> OutsideAdapterSubnet(const HEALTH_SIGHTING_T& sighting);
