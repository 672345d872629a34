// Device health across Discover rounds; see device_health.h.
#include "core/device_health.h"

#include <arpa/inet.h>

#include <algorithm>
#include <set>

namespace {

std::optional<std::uint32_t> DottedQuad(const std::string& text)
{
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1)
        return std::nullopt;
    return ntohl(address.s_addr);
}

// Far beyond any silence threshold; keeps the count of a long-gone device from overflowing.
constexpr int kMissedRoundsCeiling = 1 << 30;

} // namespace

const char* HealthEventName(HealthEventKind kind)
{
    switch (kind) {
    case HealthEventKind::Silent:
        return "silent";
    case HealthEventKind::Back:
        return "back";
    case HealthEventKind::Conflict:
        return "conflict";
    case HealthEventKind::ConflictResolved:
        return "conflict-resolved";
    case HealthEventKind::SubnetMismatch:
        return "subnet-mismatch";
    case HealthEventKind::FirmwareDrift:
        return "firmware-drift";
    }
    return "";
}

std::optional<bool> OutsideAdapterSubnet(const HEALTH_SIGHTING_T& sighting)
{
    if (sighting.nAdapterPrefix < 0 || sighting.nAdapterPrefix > 32)
        return std::nullopt;
    const auto device = DottedQuad(sighting.strIp);
    const auto adapter = DottedQuad(sighting.strAdapterIp);
    if (!device || !adapter)
        return std::nullopt;
    const std::uint32_t mask = sighting.nAdapterPrefix == 0 ? 0 : ~std::uint32_t{0} << (32 - sighting.nAdapterPrefix);
    return (*device & mask) != (*adapter & mask);
}

CDeviceHealth::CDeviceHealth(int silentAfterRounds, std::size_t maxDevices)
    : m_nSilentAfterRounds(std::max(1, silentAfterRounds))
    , m_nMaxDevices(maxDevices)
{
}

const DEVICE_HEALTH_T* CDeviceHealth::Find(const std::string& mac) const
{
    const auto found = m_devices.find(mac);
    return found == m_devices.end() ? nullptr : &found->second;
}

void CDeviceHealth::Clear()
{
    m_devices.clear();
    m_conflicts.clear();
    m_nSilent = 0;
    m_lastRound.reset();
}

DEVICE_HEALTH_T* CDeviceHealth::Track(const std::string& mac)
{
    if (const auto found = m_devices.find(mac); found != m_devices.end())
        return &found->second;
    if (m_devices.size() >= m_nMaxDevices) {
        // Room for a device that answers goes before one that has long stopped answering.
        auto oldest = m_devices.end();
        for (auto entry = m_devices.begin(); entry != m_devices.end(); ++entry) {
            if (entry->second.bSilent
                && (oldest == m_devices.end() || entry->second.lastSeen < oldest->second.lastSeen))
                oldest = entry;
        }
        if (oldest == m_devices.end()) {
            ++m_nUntracked;
            return nullptr;
        }
        m_devices.erase(oldest);
        --m_nSilent;
    }
    return &m_devices[mac];
}

std::vector<HEALTH_EVENT_T> CDeviceHealth::Round(
    const std::vector<HEALTH_SIGHTING_T>& answers, HealthClock::time_point when)
{
    std::vector<HEALTH_EVENT_T> events;
    ++m_nRounds;
    m_lastRound = when;
    std::set<std::string> answered;
    for (const HEALTH_SIGHTING_T& answer : answers) {
        DEVICE_HEALTH_T* device = Track(answer.strMac);
        if (device == nullptr)
            continue;
        answered.insert(answer.strMac);
        if (device->bSilent) {
            --m_nSilent;
            events.push_back({HealthEventKind::Back, answer.strMac, answer.strIp, {}, {}});
        }
        const bool wasMismatched = device->bSubnetMismatch;
        device->last = answer;
        device->lastSeen = when;
        device->nMissedRounds = 0;
        device->bSilent = false;
        device->bSubnetMismatch = OutsideAdapterSubnet(answer).value_or(false);
        if (device->bSubnetMismatch && !wasMismatched) {
            events.push_back({HealthEventKind::SubnetMismatch, answer.strMac, answer.strIp, {},
                answer.strAdapterIp + "/" + std::to_string(answer.nAdapterPrefix)});
        }
    }
    for (auto& [mac, device] : m_devices) {
        if (answered.count(mac) != 0)
            continue;
        if (device.nMissedRounds < kMissedRoundsCeiling)
            ++device.nMissedRounds;
        if (!device.bSilent && device.nMissedRounds >= m_nSilentAfterRounds) {
            device.bSilent = true;
            ++m_nSilent;
            events.push_back({HealthEventKind::Silent, mac, device.last.strIp, {}, {}});
        }
    }
    UpdateConflicts(events);
    UpdateFirmwareDrift(events);
    return events;
}

// A conflict holds among the devices that are online, by the address each answered from last:
// a device missing a single round keeps its conflict, one that changes its address or falls
// silent resolves it.
void CDeviceHealth::UpdateConflicts(std::vector<HEALTH_EVENT_T>& events)
{
    std::map<std::string, std::vector<std::string>> byIp;
    for (const auto& [mac, device] : m_devices) {
        if (!device.bSilent && !device.last.strIp.empty())
            byIp[device.last.strIp].push_back(mac);
    }
    std::map<std::string, std::vector<std::string>> conflicts;
    for (auto& [ip, macs] : byIp) {
        if (macs.size() < 2)
            continue;
        const auto before = m_conflicts.find(ip);
        // Reported again when another device joins; one leaving a larger conflict says nothing.
        const bool joined
            = before == m_conflicts.end() || std::any_of(macs.begin(), macs.end(), [&](const std::string& mac) {
                  return std::find(before->second.begin(), before->second.end(), mac) == before->second.end();
              });
        if (joined)
            events.push_back({HealthEventKind::Conflict, {}, ip, macs, {}});
        conflicts.emplace(ip, std::move(macs));
    }
    for (const auto& [ip, macs] : m_conflicts) {
        if (conflicts.count(ip) == 0)
            events.push_back({HealthEventKind::ConflictResolved, {}, ip, {}, {}});
    }
    m_conflicts = std::move(conflicts);
    for (auto& [mac, device] : m_devices)
        device.bIpConflict = !device.bSilent && m_conflicts.count(device.last.strIp) != 0;
}

// A model's common firmware is the one most of its online devices run. When two or more share
// the top count there is none: nobody can tell which side is the odd one out, so no device of
// that model drifts. Devices without a model name are nobody's siblings.
void CDeviceHealth::UpdateFirmwareDrift(std::vector<HEALTH_EVENT_T>& events)
{
    std::map<std::string, std::map<std::string, std::size_t>> counts; // model -> firmware -> devices
    for (const auto& [mac, device] : m_devices) {
        if (!device.bSilent && !device.last.strModel.empty())
            ++counts[device.last.strModel][device.last.strFirmware];
    }
    std::map<std::string, std::string> common;
    for (const auto& [model, firmwares] : counts) {
        const auto top = std::max_element(
            firmwares.begin(), firmwares.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        const auto tied = std::count_if(
            firmwares.begin(), firmwares.end(), [&](const auto& entry) { return entry.second == top->second; });
        if (tied == 1)
            common.emplace(model, top->first);
    }
    for (auto& [mac, device] : m_devices) {
        const bool wasDrifting = device.bFirmwareDrift;
        const auto found = device.bSilent ? common.end() : common.find(device.last.strModel);
        device.bFirmwareDrift = found != common.end() && found->second != device.last.strFirmware;
        device.strCommonFirmware = device.bFirmwareDrift ? found->second : std::string();
        if (device.bFirmwareDrift && !wasDrifting)
            events.push_back({HealthEventKind::FirmwareDrift, mac, device.last.strIp, {}, device.strCommonFirmware});
    }
}
