// The device list's health marks and the status line under it, fed known Discover rounds: a
// silent row greyed with when it was last seen, an IP conflict and a subnet mismatch marked in
// the IP cell with why, the counts in the status line, and a window with nothing to mark drawn
// exactly as without the marks.
#include "app/device_list_rows.h"
#include "app/lanseeker_dlg.h"
#include "app/lanseeker_template.h"
#include "app/window_health.h"
#include "controls/dialog_template.h"
#include "controls/my_list_ctrl.h"
#include "controls/string_table_model.h"
#include "core/control.h"
#include "gui_test_main.h"
#include "tests/support/device_replies.h"
#include "tests/support/reported_device.h"
#include "transport/mac_proto_control.h"

#include <QDateTime>
#include <QLabel>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct DEVICE_T {
    const char* mac;
    const char* ip;
};
// 0A02 falls silent, 0A03 and 0A04 share an address, 0A05 lies outside its adapter's subnet.
constexpr DEVICE_T kDevices[] = {{"025E00000A01", "198.18.0.11"}, {"025E00000A02", "198.18.0.12"},
    {"025E00000A03", "198.18.0.13"}, {"025E00000A04", "198.18.0.13"}, {"025E00000A05", "10.1.0.15"}};

HEALTH_SIGHTING_T Sighting(const DEVICE_T& device)
{
    return {device.mac, device.ip, "ASTER DOOR", "0101", "114.2.0.7", "veth0", "198.18.0.1", 24};
}

class HealthMarksTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        CControl::GetInstance()->ClearDeviceList();
        for (const DEVICE_T& device : kDevices)
            ReportTestDevice(AsciiToUtf16(device.ip), AsciiToUtf16(device.mac), u"ASTER DOOR");
        window = std::make_unique<CLanSeekerDlg>();
        window->InitWindow();
        window->show();
        window->UpdateDeviceList();
        QCoreApplication::processEvents();
    }
    void TearDown() override { CControl::GetInstance()->ClearDeviceList(); }

    // Every device answers at `start`, then all but 0A02 for as many rounds as silence takes.
    void FeedRounds()
    {
        std::vector<HEALTH_SIGHTING_T> answers;
        for (const DEVICE_T& device : kDevices)
            answers.push_back(Sighting(device));
        CDeviceHealth& tracker = window->Health().Tracker();
        tracker.Round(answers, start);
        answers.erase(answers.begin() + 1);
        for (int round = 1; round <= kDefaultSilentRounds; ++round)
            tracker.Round(answers, start + round * 5s);
        window->ShowHealth();
        QCoreApplication::processEvents();
    }

    int RowOf(const char* mac) const
    {
        for (int row = 0; row < List()->GetItemCount(); ++row) {
            if (List()->GetItemText(row, kColumnMac) == AsciiToUtf16(mac))
                return row;
        }
        return -1;
    }

    CMyListCtrl* List() const { return window->DeviceList(); }

    // How many pixels of the cell are near `color`.
    int PixelsNear(int row, int column, const QColor& color) const
    {
        const QImage image
            = List()->viewport()->grab(List()->visualRect(List()->Model()->index(row, column))).toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green())
                        + std::abs(pixel.blue() - color.blue())
                    < 40)
                    ++count;
            }
        }
        return count;
    }

    const HealthClock::time_point start = HealthClock::now() - 60s;
    std::unique_ptr<CLanSeekerDlg> window;
};

TEST_F(HealthMarksTest, RowsShowSilenceConflictAndMismatchWithWhyInTheTooltip)
{
    FeedRounds();
    const QString lastSeen = QDateTime::fromSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::seconds>(start.time_since_epoch()).count())
                                 .toString(QStringLiteral("hh:mm:ss"));
    const struct {
        const char* mac;
        bool greyed;
        int markColumn;
        QString toolTip;
    } cases[] = {
        {"025E00000A01", false, -1, QString()},
        {"025E00000A02", true, -1, QStringLiteral("last seen ") + lastSeen},
        {"025E00000A03", false, kColumnIp, QStringLiteral("IP conflict: 025E00000A04 also answers from 198.18.0.13")},
        {"025E00000A04", false, kColumnIp, QStringLiteral("IP conflict: 025E00000A03 also answers from 198.18.0.13")},
        {"025E00000A05", false, kColumnIp,
            QStringLiteral("Subnet mismatch: 10.1.0.15 is outside 198.18.0.1/24, the subnet of the adapter it "
                           "answered on")},
    };
    for (const auto& c : cases) {
        const int row = RowOf(c.mac);
        ASSERT_GE(row, 0) << c.mac;
        const LIST_ROW_LOOK_T look = List()->RowLook(row);
        EXPECT_EQ(look.bGreyed, c.greyed) << c.mac;
        EXPECT_EQ(look.nMarkColumn, c.markColumn) << c.mac;
        EXPECT_EQ(look.strToolTip, c.toolTip) << c.mac;
        // The tooltip shows over every cell of the row.
        EXPECT_EQ(List()->CellToolTip(row, kColumnModel), c.toolTip) << c.mac;
    }
}

TEST_F(HealthMarksTest, GreyedRowAndIpMarksAreDrawn)
{
    const QColor black(0, 0, 0);
    const QColor mark(232, 120, 0);
    FeedRounds();
    List()->clearSelection();
    QCoreApplication::processEvents();
    const int plain = RowOf("025E00000A01");
    EXPECT_GT(PixelsNear(plain, kColumnIp, black), 0);
    EXPECT_EQ(PixelsNear(plain, kColumnIp, mark), 0);
    EXPECT_EQ(PixelsNear(RowOf("025E00000A02"), kColumnIp, black), 0) << "the silent row is not greyed";
    for (const char* marked : {"025E00000A03", "025E00000A04", "025E00000A05"}) {
        EXPECT_GT(PixelsNear(RowOf(marked), kColumnIp, mark), 10) << marked << " has no mark";
        EXPECT_EQ(PixelsNear(RowOf(marked), kColumnMac, mark), 0) << marked << " marked outside the IP cell";
    }
}

TEST_F(HealthMarksTest, StatusLineCountsWhatTheTrackerFound)
{
    auto* status = GetDlgItemAs<QLabel>(window.get(), IDC_STATIC_HEALTH_STATUS);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("5 shown \u00B7 first Discover round under way"));
    FeedRounds();
    EXPECT_TRUE(status->text().startsWith(QStringLiteral(
        "4 online \u00B7 5 shown \u00B7 1 silent \u00B7 1 IP conflict \u00B7 1 subnet mismatch \u00B7 last Discover ")))
        << status->text().toStdString();
    // The online count above the list keeps counting the rows.
    EXPECT_EQ(window->OnlineCountText(), QStringLiteral("5"));

    const HealthClock::time_point last = start + kDefaultSilentRounds * 5s;
    const CWindowHealth& health = window->Health();
    EXPECT_EQ(health.StatusText(3, last + 2s),
        QStringLiteral("4 online \u00B7 3 shown \u00B7 1 silent \u00B7 1 IP conflict \u00B7 1 subnet mismatch "
                       "\u00B7 last Discover 2 s ago"));

    // 0A02 back, two addresses in conflict, and a Refresh that forgets them.
    CDeviceHealth& tracker = window->Health().Tracker();
    tracker.Round({Sighting({"025E00000A01", "198.18.0.20"}), Sighting({"025E00000A02", "198.18.0.20"}),
                      Sighting({"025E00000A03", "198.18.0.21"}), Sighting({"025E00000A04", "198.18.0.21"})},
        last + 5s);
    EXPECT_EQ(health.StatusText(4, last + 5s),
        QStringLiteral("5 online \u00B7 4 shown \u00B7 0 silent \u00B7 2 IP conflicts \u00B7 1 subnet mismatch \u00B7 "
                       "last Discover 0 s ago"));
    window->OnBnClickedButtonRefresh();
    EXPECT_TRUE(health.Tracker().Devices().empty());
    EXPECT_EQ(status->text(), QStringLiteral("0 shown \u00B7 first Discover round under way"));
}

// The answers to a Discover reach the tracker only at the next one: until then the status line
// counts nothing, where "0 online" beside a full list would be wrong, and the round the first
// Discover opens is the one the second closes.
TEST_F(HealthMarksTest, NoCountsUntilTheFirstRoundCloses)
{
    CWindowHealth health;
    const HealthClock::time_point t0 = start;
    for (int pass = 0; pass < 2; ++pass) {
        health.EndRound(t0); // the first Discover, at start or after a Refresh
        EXPECT_EQ(health.StatusText(5, t0 + 4s), QStringLiteral("5 shown \u00B7 first Discover round under way"));
        EXPECT_EQ(health.Tracker().Rounds(), static_cast<std::uint64_t>(pass));
        health.EndRound(t0 + 5s);
        EXPECT_EQ(health.StatusText(5, t0 + 6s),
            QStringLiteral(
                "0 online \u00B7 5 shown \u00B7 0 silent \u00B7 0 IP conflicts \u00B7 last Discover 1 s ago"));
        health.Clear();
    }
}

TEST_F(HealthMarksTest, WithNothingToMarkTheListLooksAsWithoutMarks)
{
    std::vector<HEALTH_SIGHTING_T> answers;
    for (const DEVICE_T& device : kDevices)
        answers.push_back({device.mac, "198.18.0.1" + std::string(device.mac).substr(10), "ASTER DOOR", "0101",
            "114.2.0.7", "veth0", "198.18.0.1", 24});
    window->Health().Tracker().Round(answers, start);
    window->ShowHealth();
    List()->SelectRow(1);
    QCoreApplication::processEvents();
    const QImage marked = List()->grab().toImage();
    List()->SetRowLook({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(List()->grab().toImage() == marked);
}

TEST_F(HealthMarksTest, StatusLineStaysUnderTheListAtEverySize)
{
    const QWidget* status = GetDlgItem(window.get(), IDC_STATIC_HEALTH_STATUS);
    for (const QSize size : {window->size(), QSize(1600, 1000), QSize(1010, 480)}) {
        window->resize(size);
        QCoreApplication::processEvents();
        EXPECT_GE(status->geometry().top(), List()->geometry().bottom() + 1) << size.width();
        EXPECT_LE(status->geometry().bottom(), window->height() - 1) << size.width();
        EXPECT_EQ(status->geometry().left(), List()->geometry().left()) << size.width();
    }
}

// The window's own path: a DiscoverAck captured on an adapter goes through the engine to the
// window's round with that adapter, and the tracker finds the device outside its subnet.
TEST_F(HealthMarksTest, AReplyFromOutsideTheAdaptersSubnetIsMarked)
{
    MAC_ADAPTER_T veth{};
    CopyTextIfFits(veth.szName, u"veth0");
    CopyTextIfFits(veth.szIP, u"198.18.0.1");
    veth.nIpv4Prefix = 24;
    CWindowHealth health;
    health.Listen();
    health.EndRound(start);
    const struct {
        const char* mac;
        const char* ip;
        std::uint8_t sender;
        const MAC_ADAPTER_T* adapter;
        QString toolTip;
    } cases[] = {
        {"025E00000A05", "10.1.0.15", 0x05, &veth,
            QStringLiteral("Subnet mismatch: 10.1.0.15 is outside 198.18.0.1/24, the subnet of the adapter it "
                           "answered on")},
        {"025E00000A01", "198.18.0.11", 0x01, &veth, QString()},
        // Not known which adapter heard it: not judged.
        {"025E00000A02", "10.1.0.16", 0x02, nullptr, QString()},
    };
    for (const auto& c : cases) {
        const std::uint8_t sender[6] = {0x02, 0x5E, 0x00, 0x00, 0x0A, c.sender};
        const auto reply = device_replies::MakeDiscoverAck({.mac = c.mac, .ip = c.ip}, sender);
        ASSERT_EQ(CControl::GetInstance()->OnSocketMsg(reply.get(), c.adapter), 0) << c.mac;
    }
    health.EndRound(start + 5s);
    for (const auto& c : cases) {
        ASSERT_NE(health.Tracker().Find(c.mac), nullptr) << c.mac;
        const LIST_ROW_LOOK_T look = health.RowLook(AsciiToUtf16(c.mac));
        EXPECT_EQ(look.nMarkColumn, c.toolTip.isEmpty() ? -1 : kColumnIp) << c.mac;
        EXPECT_EQ(look.strToolTip, c.toolTip) << c.mac;
    }
    EXPECT_EQ(health.Tracker().Find("025E00000A05")->last.Interface(), "veth0");
    EXPECT_TRUE(health.StatusText(3, start + 5s).contains(QStringLiteral("1 subnet mismatch")));
}

} // namespace
