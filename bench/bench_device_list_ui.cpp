// How long the main window's list update takes with 10,000 devices when one of them changed.
#include "app/lanseeker_dlg.h"
#include "base/wide_text.h"
#include "controls/my_list_ctrl.h"
#include "core/control.h"
#include "tests/support/list_bench.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kDeviceCount = 10000;

// The main window with all devices listed once, as after the first discovery.
struct FilledWindow {
    FilledWindow()
    {
        FillDeviceTable(kDeviceCount);
        window.InitWindow();
        window.show();
        LetListCatchUp(window);
        SettleListAfterDiscovery(window, kDeviceCount);
    }
    QApplication& application = OffscreenApplication(); // before any widget
    CLanSeekerDlg window;
};

// Argument 1 adds the repaint that follows on the window's thread.
void BM_UpdateDeviceListOneChanged(benchmark::State& state)
{
    const bool withRepaint = state.range(0) != 0;
    FilledWindow filled;
    int generation = 2;
    TimeOneDeviceChanged(state, filled.window, kDeviceCount, generation, withRepaint);
    if (filled.window.DeviceList()->GetItemCount() != kDeviceCount)
        state.SkipWithError("rows lost or duplicated");
}
BENCHMARK(BM_UpdateDeviceListOneChanged)->ArgName("repaint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Nothing changed: one table copy and one comparison.
void BM_UpdateDeviceListUnchanged(benchmark::State& state)
{
    FilledWindow filled;
    for (auto _ : state)
        filled.window.UpdateDeviceList();
}
BENCHMARK(BM_UpdateDeviceListUnchanged)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
