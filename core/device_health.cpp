// Device health across Discover rounds; see device_health.h.
#include "core/device_health.h"

#include <arpa/inet.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

std::optional<std::uint32_t> DottedQuad(std::string_view text)
{
    // inet_pton wants a terminated text; a longer one is no dotted quad anyway.
    char terminated[INET_ADDRSTRLEN];
    if (text.size() >= sizeof terminated)
        return std::nullopt;
    text.copy(terminated, text.size());
    terminated[text.size()] = '\0';
    in_addr address{};
    if (inet_pton(AF_INET, terminated, &address) != 1)
        return std::nullopt;
    return ntohl(address.s_addr);
}

// Far beyond any silence threshold; keeps the count of a long-gone device from overflowing.
constexpr int kMissedRoundsCeiling = 1 << 30;

// A sighting's texts in the order CHealthLast packs them.
std::array<const std::string*, 7> SightingTexts(const HEALTH_SIGHTING_T& sighting)
{
    return {&sighting.strMac, &sighting.strIp, &sighting.strModel, &sighting.strRoom, &sighting.strFirmware,
        &sighting.strInterface, &sighting.strAdapterIp};
}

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

std::optional<bool> OutsideAdapterSubnet(std::string_view ip, std::string_view adapterIp, int adapterPrefix)
{
    if (adapterPrefix < 0 || adapterPrefix > 32)
        return std::nullopt;
    const auto device = DottedQuad(ip);
    const auto adapter = DottedQuad(adapterIp);
    if (!device || !adapter)
        return std::nullopt;
    const std::uint32_t mask = adapterPrefix == 0 ? 0 : ~std::uint32_t{0} << (32 - adapterPrefix);
    return (*device & mask) != (*adapter & mask);
}

std::optional<bool> OutsideAdapterSubnet(const HEALTH_SIGHTING_T& sighting)
{
    return OutsideAdapterSubnet(sighting.strIp, sighting.strAdapterIp, sighting.nAdapterPrefix);
}

CHealthLast::CHealthLast(const HEALTH_SIGHTING_T& sighting)
    : m_nAdapterPrefix(sighting.nAdapterPrefix)
{
    const auto texts = SightingTexts(sighting);
    static_assert(std::tuple_size_v<decltype(texts)> == kTexts);
    std::size_t length = 0;
    for (const std::string* text : texts)
        length += text->size();
    // Exactly as long as needed: appending would leave the slack of doubling in every device.
    m_packed.reserve(length);
    for (std::size_t index = 0; index < kTexts; ++index) {
        m_packed += *texts[index];
        // A device's texts come from one frame; only a caller's made-up sighting could reach
        // 4 GiB, and its texts then end where the count stops.
        m_ends[index] = static_cast<std::uint32_t>(std::min<std::size_t>(m_packed.size(), UINT32_MAX));
    }
}

bool CHealthLast::Holds(const HEALTH_SIGHTING_T& sighting) const
{
    const auto texts = SightingTexts(sighting);
    for (std::size_t index = 0; index < kTexts; ++index) {
        if (Text(index) != *texts[index])
            return false;
    }
    return m_nAdapterPrefix == sighting.nAdapterPrefix;
}

std::string_view CHealthLast::Text(std::size_t index) const
{
    const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
    return std::string_view(m_packed).substr(begin, m_ends[index] - begin);
}

CDeviceHealth::CDeviceHealth(int silentAfterRounds, std::size_t maxDevices)
    : m_nSilentAfterRounds(std::max(1, silentAfterRounds))
    , m_nMaxDevices(maxDevices)
{
}

std::string_view CDeviceHealth::CommonFirmware(const DEVICE_HEALTH_T& device) const
{
    if (!device.bFirmwareDrift)
        return {};
    const auto found = m_commonFirmware.find(device.last.Model());
    return found == m_commonFirmware.end() ? std::string_view() : std::string_view(found->second);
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
    m_commonFirmware.clear();
    m_answerEvents.clear();
    m_silentByAge.clear();
    m_nSilent = 0;
    m_nSubnetMismatches = 0;
    m_lastRound.reset();
}

DEVICE_HEALTH_T* CDeviceHealth::Track(const std::string& mac)
{
    if (const auto found = m_devices.find(mac); found != m_devices.end())
        return &found->second;
    if (m_devices.size() >= m_nMaxDevices) {
        // Room for a device that answers goes before one that has long stopped answering.
        if (m_silentByAge.empty()) {
            ++m_nUntracked;
            return nullptr;
        }
        const auto oldest = m_devices.find(std::string(m_silentByAge.begin()->second));
        m_silentByAge.erase(m_silentByAge.begin());
        if (oldest->second.bSubnetMismatch)
            --m_nSubnetMismatches;
        m_devices.erase(oldest);
        --m_nSilent;
    }
    return &m_devices[mac];
}

void CDeviceHealth::Answer(const HEALTH_SIGHTING_T& answer, HealthClock::time_point when)
{
    DEVICE_HEALTH_T* device = Track(answer.strMac);
    if (device == nullptr)
        return;
    device->nAnsweredRound = m_nRounds + 1;
    if (device->bSilent) {
        --m_nSilent;
        m_silentByAge.erase({device->lastSeen, answer.strMac});
        m_answerEvents.push_back({HealthEventKind::Back, answer.strMac, answer.strIp, {}, {}});
    }
    const bool wasMismatched = device->bSubnetMismatch;
    device->bSubnetMismatch = OutsideAdapterSubnet(answer).value_or(false);
    if (device->bSubnetMismatch && !wasMismatched) {
        ++m_nSubnetMismatches;
        m_answerEvents.push_back({HealthEventKind::SubnetMismatch, answer.strMac, answer.strIp, {},
            answer.strAdapterIp + "/" + std::to_string(answer.nAdapterPrefix)});
    } else if (!device->bSubnetMismatch && wasMismatched) {
        --m_nSubnetMismatches;
    }
    // Most answers repeat the last one: packing again would cost an allocation for each.
    if (!device->last.Holds(answer))
        device->last = CHealthLast(answer);
    device->lastSeen = when;
    device->nMissedRounds = 0;
    device->bSilent = false;
}

std::vector<HEALTH_EVENT_T> CDeviceHealth::CloseRound(HealthClock::time_point when)
{
    std::vector<HEALTH_EVENT_T> events = std::exchange(m_answerEvents, {});
    ++m_nRounds;
    m_lastRound = when;
    for (auto& [mac, device] : m_devices) {
        if (device.nAnsweredRound == m_nRounds)
            continue;
        if (device.nMissedRounds < kMissedRoundsCeiling)
            ++device.nMissedRounds;
        if (!device.bSilent && device.nMissedRounds >= m_nSilentAfterRounds) {
            device.bSilent = true;
            ++m_nSilent;
            m_silentByAge.emplace(device.lastSeen, mac);
            events.push_back({HealthEventKind::Silent, mac, std::string(device.last.Ip()), {}, {}});
        }
    }
    UpdateConflicts(events);
    UpdateFirmwareDrift(events);
    return events;
}

std::vector<HEALTH_EVENT_T> CDeviceHealth::Round(
    const std::vector<HEALTH_SIGHTING_T>& answers, HealthClock::time_point when)
{
    for (const HEALTH_SIGHTING_T& answer : answers)
        Answer(answer, when);
    return CloseRound(when);
}

// A conflict holds among the devices that are online, by the address each answered from last:
// a device missing a single round keeps its conflict, one that changes its address or falls
// silent resolves it.
void CDeviceHealth::UpdateConflicts(std::vector<HEALTH_EVENT_T>& events)
{
    // Views sorted by address rather than a map of copies: nearly every address has one device,
    // and only the few shared ones are kept.
    std::vector<std::pair<std::string_view, std::string_view>> byIp; // address, MAC
    for (const auto& [mac, device] : m_devices) {
        if (!device.bSilent && !device.last.Ip().empty())
            byIp.emplace_back(device.last.Ip(), mac);
    }
    // Stable: the MACs of one address stay in MAC order.
    std::stable_sort(byIp.begin(), byIp.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::map<std::string, std::vector<std::string>, std::less<>> conflicts;
    for (auto group = byIp.begin(); group != byIp.end();) {
        const auto groupEnd
            = std::find_if(group, byIp.end(), [&](const auto& entry) { return entry.first != group->first; });
        if (groupEnd - group >= 2) {
            std::string ip(group->first);
            std::vector<std::string> macs;
            for (auto entry = group; entry != groupEnd; ++entry)
                macs.emplace_back(entry->second);
            const auto before = m_conflicts.find(ip);
            // Reported again when another device joins; one leaving a larger conflict says nothing.
            const bool joined
                = before == m_conflicts.end() || std::any_of(macs.begin(), macs.end(), [&](const std::string& mac) {
                      return std::find(before->second.begin(), before->second.end(), mac) == before->second.end();
                  });
            if (joined)
                events.push_back({HealthEventKind::Conflict, {}, ip, macs, {}});
            conflicts.emplace(std::move(ip), std::move(macs));
        }
        group = groupEnd;
    }
    for (const auto& [ip, macs] : m_conflicts) {
        if (conflicts.count(ip) == 0)
            events.push_back({HealthEventKind::ConflictResolved, {}, ip, {}, {}});
    }
    m_conflicts = std::move(conflicts);
    for (auto& [mac, device] : m_devices)
        device.bIpConflict = !device.bSilent && m_conflicts.count(device.last.Ip()) != 0;
}

// A model's common firmware is the one most of its online devices run. When two or more share
// the top count there is none: nobody can tell which side is the odd one out, so no device of
// that model drifts. Devices without a model name are nobody's siblings.
void CDeviceHealth::UpdateFirmwareDrift(std::vector<HEALTH_EVENT_T>& events)
{
    // Sorted views by model and firmware rather than maps of copies; only models that run more
    // than one firmware get a common one, as no device of the others can drift.
    std::vector<std::pair<std::string_view, std::string_view>> running; // model, firmware
    for (const auto& [mac, device] : m_devices) {
        if (!device.bSilent && !device.last.Model().empty())
            running.emplace_back(device.last.Model(), device.last.Firmware());
    }
    std::sort(running.begin(), running.end());
    std::map<std::string, std::string, std::less<>> common;
    for (auto model = running.begin(); model != running.end();) {
        const auto modelEnd
            = std::find_if(model, running.end(), [&](const auto& entry) { return entry.first != model->first; });
        std::string_view top;
        std::ptrdiff_t topCount = 0;
        std::ptrdiff_t tied = 0;
        std::size_t firmwares = 0;
        for (auto firmware = model; firmware != modelEnd;) {
            const auto firmwareEnd
                = std::find_if(firmware, modelEnd, [&](const auto& entry) { return entry.second != firmware->second; });
            const std::ptrdiff_t count = firmwareEnd - firmware;
            ++firmwares;
            if (count > topCount) {
                top = firmware->second;
                topCount = count;
                tied = 1;
            } else if (count == topCount) {
                ++tied;
            }
            firmware = firmwareEnd;
        }
        if (firmwares > 1 && tied == 1)
            common.emplace(model->first, top);
        model = modelEnd;
    }
    for (auto& [mac, device] : m_devices) {
        const bool wasDrifting = device.bFirmwareDrift;
        const auto found = device.bSilent ? common.end() : common.find(device.last.Model());
        device.bFirmwareDrift = found != common.end() && found->second != device.last.Firmware();
        if (device.bFirmwareDrift && !wasDrifting)
            events.push_back({HealthEventKind::FirmwareDrift, mac, std::string(device.last.Ip()), {}, found->second});
    }
    m_commonFirmware = std::move(common);
}
