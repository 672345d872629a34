// The main window's view of device health; see window_health.h.
#include "app/window_health.h"

#include "app/device_list_rows.h"
#include "base/wide_text.h"
#include "core/control.h"
#include "core/packed_device_texts.h"
#include "protocol/records.h"
#include "transport/mac_proto_control.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// A tooltip names this many of the devices sharing an address, then how many more there are.
constexpr std::size_t kConflictMacsNamed = 4;

QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

QString ConflictTip(const std::string& ip, const std::string& ownMac, const std::vector<std::string>& macs)
{
    QStringList others;
    std::size_t more = 0;
    for (const std::string& mac : macs) {
        if (mac == ownMac)
            continue;
        if (static_cast<std::size_t>(others.size()) < kConflictMacsNamed)
            others << Utf8(mac);
        else
            ++more;
    }
    QString tip
        = QStringLiteral("IP conflict: %1 also answers from %2").arg(others.join(QStringLiteral(", ")), Utf8(ip));
    if (more > 0)
        tip = QStringLiteral("IP conflict: %1 and %2 more also answer from %3")
                  .arg(others.join(QStringLiteral(", ")))
                  .arg(more)
                  .arg(Utf8(ip));
    return tip;
}

} // namespace

struct CWindowHealth::ROUND_T {
    std::mutex lock;
    // By MAC text: a device that answers twice in a round counts once.
    std::unordered_map<std::string, HEALTH_SIGHTING_T> answers;
};

CWindowHealth::CWindowHealth()
    : m_round(std::make_shared<ROUND_T>())
{
}

CWindowHealth::~CWindowHealth()
{
    if (m_bListening)
        CControl::GetInstance()->SetDiscoverObserver({});
}

void CWindowHealth::Listen()
{
    m_bListening = true;
    // The observer holds the round, not the window: a reply in flight at the close finds it still.
    CControl::GetInstance()->SetDiscoverObserver([round = m_round](const MAC_PACKET_T&, const DISCOVER_ACK_T&,
                                                     const DEVICE_ITEM_T& item, const MAC_ADAPTER_T* adapter) {
        HEALTH_SIGHTING_T sighting;
        sighting.strMac = Utf16ToUtf8(FieldView(item.szMAC));
        sighting.strIp = Utf16ToUtf8(FieldView(item.szIP));
        sighting.strModel = Utf16ToUtf8(ModelText(item));
        sighting.strRoom = Utf16ToUtf8(FieldView(item.szDeviceID));
        sighting.strFirmware = Utf16ToUtf8(FieldView(item.szFirmware));
        if (adapter != nullptr) {
            sighting.strInterface = Utf16ToUtf8(FieldView(adapter->szName));
            sighting.strAdapterIp = Utf16ToUtf8(FieldView(adapter->szIP));
            sighting.nAdapterPrefix = adapter->nIpv4Prefix;
        }
        std::lock_guard guard(round->lock);
        // The tracker's bound is the table's; a flood of new senders stops here as well.
        if (round->answers.size() < kMaxDevices || round->answers.contains(sighting.strMac))
            round->answers.insert_or_assign(sighting.strMac, std::move(sighting));
    });
}

void CWindowHealth::EndRound(HealthClock::time_point when)
{
    std::unordered_map<std::string, HEALTH_SIGHTING_T> answers;
    {
        std::lock_guard guard(m_round->lock);
        answers.swap(m_round->answers);
    }
    // Closing a round no Discover opened would count every listed device as not answering.
    if (!std::exchange(m_bRoundRunning, true))
        return;
    std::vector<HEALTH_SIGHTING_T> sightings;
    sightings.reserve(answers.size());
    for (auto& [mac, sighting] : answers)
        sightings.push_back(std::move(sighting));
    m_tracker.Round(sightings, when);
}

void CWindowHealth::Clear()
{
    {
        std::lock_guard guard(m_round->lock);
        m_round->answers.clear();
    }
    m_bRoundRunning = false;
    m_tracker.Clear();
}

LIST_ROW_LOOK_T CWindowHealth::RowLook(const std::u16string& mac) const
{
    LIST_ROW_LOOK_T look;
    const DEVICE_HEALTH_T* health = m_tracker.Find(Utf16ToUtf8(mac));
    if (health == nullptr)
        return look;
    QStringList tips;
    if (health->bSilent) {
        look.bGreyed = true;
        const QDateTime seen = QDateTime::fromSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::seconds>(health->lastSeen.time_since_epoch()).count());
        tips << QStringLiteral("last seen %1").arg(seen.toString(QStringLiteral("hh:mm:ss")));
    }
    if (health->bIpConflict) {
        look.nMarkColumn = kColumnIp;
        const auto conflict = m_tracker.Conflicts().find(health->last.strIp);
        tips << ConflictTip(health->last.strIp, health->last.strMac,
            conflict != m_tracker.Conflicts().end() ? conflict->second : std::vector<std::string>{});
    }
    if (health->bSubnetMismatch) {
        look.nMarkColumn = kColumnIp;
        tips << QStringLiteral("Subnet mismatch: %1 is outside %2/%3, the subnet of the adapter it answered on")
                    .arg(Utf8(health->last.strIp), Utf8(health->last.strAdapterIp))
                    .arg(health->last.nAdapterPrefix);
    }
    look.strToolTip = tips.join(QLatin1Char('\n'));
    return look;
}

QString CWindowHealth::StatusText(int shownRows, HealthClock::time_point now) const
{
    const auto last = m_tracker.LastRound();
    // Until the first round closes the answers are still coming in: "0 online" would be wrong.
    if (!last)
        return QStringLiteral("%1 shown \u00B7 first Discover round under way").arg(shownRows);
    std::size_t mismatches = 0;
    for (const auto& [mac, health] : m_tracker.Devices())
        mismatches += health.bSubnetMismatch ? 1 : 0;
    const std::size_t conflicts = m_tracker.Conflicts().size();
    QStringList parts;
    parts << QStringLiteral("%1 online").arg(m_tracker.OnlineCount()) << QStringLiteral("%1 shown").arg(shownRows)
          << QStringLiteral("%1 silent").arg(m_tracker.SilentCount())
          << (conflicts == 1 ? QStringLiteral("1 IP conflict") : QStringLiteral("%1 IP conflicts").arg(conflicts));
    if (mismatches > 0)
        parts << (mismatches == 1 ? QStringLiteral("1 subnet mismatch")
                                  : QStringLiteral("%1 subnet mismatches").arg(mismatches));
    const auto ago = std::chrono::duration_cast<std::chrono::seconds>(now - *last).count();
    parts << QStringLiteral("last Discover %1 s ago").arg(std::max<long long>(ago, 0));
    return parts.join(QStringLiteral(" \u00B7 "));
}
