// The main window's view of device health; see window_health.h.
#include "app/window_health.h"

#include "app/device_list_rows.h"
#include "base/wide_text.h"
#include "core/control.h"
#include "protocol/records.h"
#include "transport/mac_proto_control.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A tooltip names this many of the devices sharing an address, then how many more there are.
constexpr std::size_t kConflictMacsNamed = 4;

QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString ConflictTip(std::string_view ip, std::string_view ownMac, const std::vector<std::string>& macs)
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

CWindowHealth::CWindowHealth()
    : m_state(std::make_shared<STATE_T>())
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
    // Each answer goes to the tracker as it comes: at 100,000 devices a round's answers kept
    // aside until the next Discover would cost tens of megabytes beside the tracker's own.
    CControl::GetInstance()->SetDiscoverObserver([state = m_state](const MAC_PACKET_T&, const DISCOVER_ACK_T&,
                                                     const DEVICE_ITEM_T& item, const MAC_ADAPTER_T* adapter) {
        const HealthClock::time_point when = HealthClock::now();
        // Only what the window's marks show (silence, address conflicts, subnet mismatches) and
        // where it was heard. Model, room and firmware would cost each of 100,000 devices copies
        // in the tracker for nothing the window draws.
        HEALTH_SIGHTING_T sighting;
        sighting.strMac = Utf16ToUtf8(FieldView(item.szMAC));
        sighting.strIp = Utf16ToUtf8(FieldView(item.szIP));
        if (adapter != nullptr) {
            sighting.strInterface = Utf16ToUtf8(FieldView(adapter->szName));
            sighting.strAdapterIp = Utf16ToUtf8(FieldView(adapter->szIP));
            sighting.nAdapterPrefix = adapter->nIpv4Prefix;
        }
        std::lock_guard guard(state->lock);
        if (state->bRoundRunning)
            state->tracker.Answer(sighting, when);
    });
}

void CWindowHealth::EndRound(HealthClock::time_point when)
{
    std::lock_guard guard(m_state->lock);
    // Closing a round no Discover opened would count every listed device as not answering.
    if (std::exchange(m_state->bRoundRunning, true))
        m_state->tracker.CloseRound(when);
}

void CWindowHealth::Clear()
{
    std::lock_guard guard(m_state->lock);
    m_state->bRoundRunning = false;
    m_state->tracker.Clear();
}

LIST_ROW_LOOK_T CWindowHealth::RowLook(const std::u16string& mac) const
{
    LIST_ROW_LOOK_T look;
    std::lock_guard guard(m_state->lock);
    const CDeviceHealth& tracker = m_state->tracker;
    const DEVICE_HEALTH_T* health = tracker.Find(Utf16ToUtf8(mac));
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
        const auto conflict = tracker.Conflicts().find(health->last.Ip());
        tips << ConflictTip(health->last.Ip(), health->last.Mac(),
            conflict != tracker.Conflicts().end() ? conflict->second : std::vector<std::string>{});
    }
    if (health->bSubnetMismatch) {
        look.nMarkColumn = kColumnIp;
        tips << QStringLiteral("Subnet mismatch: %1 is outside %2/%3, the subnet of the adapter it answered on")
                    .arg(Utf8(health->last.Ip()), Utf8(health->last.AdapterIp()))
                    .arg(health->last.AdapterPrefix());
    }
    look.strToolTip = tips.join(QLatin1Char('\n'));
    return look;
}

QString CWindowHealth::StatusText(int shownRows, HealthClock::time_point now) const
{
    std::lock_guard guard(m_state->lock);
    const CDeviceHealth& tracker = m_state->tracker;
    const auto last = tracker.LastRound();
    // Until the first round closes the answers are still coming in: "0 online" would be wrong.
    if (!last)
        return QStringLiteral("%1 shown \u00B7 first Discover round under way").arg(shownRows);
    const std::size_t mismatches = tracker.SubnetMismatchCount();
    const std::size_t conflicts = tracker.Conflicts().size();
    QStringList parts;
    parts << QStringLiteral("%1 online").arg(tracker.OnlineCount()) << QStringLiteral("%1 shown").arg(shownRows)
          << QStringLiteral("%1 silent").arg(tracker.SilentCount())
          << (conflicts == 1 ? QStringLiteral("1 IP conflict") : QStringLiteral("%1 IP conflicts").arg(conflicts));
    if (mismatches > 0)
        parts << (mismatches == 1 ? QStringLiteral("1 subnet mismatch")
                                  : QStringLiteral("%1 subnet mismatches").arg(mismatches));
    const auto ago = std::chrono::duration_cast<std::chrono::seconds>(now - *last).count();
    parts << QStringLiteral("last Discover %1 s ago").arg(std::max<long long>(ago, 0));
    return parts.join(QStringLiteral(" \u00B7 "));
}
