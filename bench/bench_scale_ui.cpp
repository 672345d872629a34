// The main window's list with 100,000 devices: the one-second list update when nothing or one
// device changed, each beside the whole-table copy and comparison it replaced; Search refilling
// every row; and the memory the table and the rows take per device.
#include "app/device_list_updater.h"
#include "app/lanseeker_dlg.h"
#include "base/wide_text.h"
#include "controls/my_list_ctrl.h"
#include "core/control.h"
#include "tests/support/list_bench.h"
#include "tests/support/process_memory.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kDeviceCount = 100000;

// The main window with all devices listed once, as after the first discovery. One for the
// whole program: the figures per device are taken while it is built.
struct FilledWindow {
    FilledWindow()
    {
        const std::size_t before = ResidentBytes();
        FillDeviceTable(kDeviceCount);
        tableBytes = ResidentBytes() - before;
        window.InitWindow();
        window.show();
        LetListCatchUp(window);
        totalBytes = ResidentBytes() - before;
        SettleListAfterDiscovery(window, kDeviceCount);
    }
    QApplication& application = OffscreenApplication(); // before any widget
    CLanSeekerDlg window;
    std::size_t tableBytes = 0;
    std::size_t totalBytes = 0;
};

FilledWindow& Filled()
{
    static FilledWindow* filled = new FilledWindow();
    return *filled;
}

void CheckRows(benchmark::State& state)
{
    if (Filled().window.DeviceList()->GetItemCount() != kDeviceCount)
        state.SkipWithError("rows lost or duplicated");
}

// Nothing changed: the window asks the table what changed and hears nothing.
void BM_ListUpdateUnchanged(benchmark::State& state)
{
    FilledWindow& filled = Filled();
    for (auto _ : state)
        filled.window.UpdateDeviceList();
    CheckRows(state);
    state.counters["table_bytes_per_device"] = static_cast<double>(filled.tableBytes) / kDeviceCount;
    state.counters["bytes_per_device"] = static_cast<double>(filled.totalBytes) / kDeviceCount;
}
BENCHMARK(BM_ListUpdateUnchanged)->Unit(benchmark::kMillisecond);

// The baseline: a copy of the whole table compared with the last one, row by row.
void BM_WholeTableCopyUnchanged(benchmark::State& state)
{
    Filled();
    struct NoRows final : IDeviceListRows {
        int RowCount() const override { return count; }
        void AppendRow() override { ++count; }
        void SetCellText(int, int, const std::u16string&) override { }
        std::u16string CellText(int, int) const override { return {}; }
        void RemoveAllRows() override { count = 0; }
        void BeginRowUpdate() override { }
        void EndRowUpdate() override { }
        int count = 0;
    } rows;
    CDeviceListUpdater updater(rows);
    updater.Update(CControl::GetInstance()->CopyDeviceList(), u"");
    for (auto _ : state)
        updater.Update(CControl::GetInstance()->CopyDeviceList(), u"");
}
BENCHMARK(BM_WholeTableCopyUnchanged)->Unit(benchmark::kMillisecond);

// One device changed since the last tick; argument 1 adds the repaint that follows.
void BM_ListUpdateOneChanged(benchmark::State& state)
{
    const bool withRepaint = state.range(0) != 0;
    static int generation = 2;
    TimeOneDeviceChanged(state, Filled().window, kDeviceCount, generation, withRepaint);
    CheckRows(state);
}
BENCHMARK(BM_ListUpdateOneChanged)->ArgName("repaint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Search: every row is deleted and the next tick lists the matching devices again, in passes
// between the window's events. Argument 0 searches for nothing (every device comes back), 1 for
// a text one device in ten carries. The time is the whole refill; longest_pass_ms its longest
// pass, which is how long the window could not answer; click_ms the click that empties the list.
void BM_SearchRefill(benchmark::State& state)
{
    FilledWindow& filled = Filled();
    auto* edit = filled.window.findChild<QLineEdit*>();
    const QString text = state.range(0) != 0 ? QStringLiteral("0101000") : QString();
    double longestPassMs = 0;
    double clickMs = 0;
    const auto timedPass = [&longestPassMs](auto&& pass) {
        const auto started = std::chrono::steady_clock::now();
        pass();
        longestPassMs = std::max(longestPassMs,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    };
    for (auto _ : state) {
        if (edit)
            edit->setText(text);
        const auto clicked = std::chrono::steady_clock::now();
        filled.window.OnBnClickedButtonSearch();
        clickMs = std::max(
            clickMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - clicked).count());
        timedPass([&filled] { filled.window.UpdateDeviceList(); });
        while (!filled.window.IsDeviceListCurrent())
            timedPass([] { QCoreApplication::processEvents(); });
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = filled.window.DeviceList()->GetItemCount();
    state.counters["longest_pass_ms"] = longestPassMs;
    state.counters["click_ms"] = clickMs;
    if (edit)
        edit->clear();
    filled.window.OnBnClickedButtonSearch();
    LetListCatchUp(filled.window);
}
BENCHMARK(BM_SearchRefill)->ArgName("filtered")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
