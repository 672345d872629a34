// How long the main window's list update takes with 10,000 devices when one of them changed.
#include "app/lanseeker_dlg.h"
#include "controls/my_list_ctrl.h"
#include "core/control.h"
#include "base/wide_text.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kDeviceCount = 10000;

DEVICE_ITEM_T MakeDevice(int index, int generation)
{
    DEVICE_ITEM_T item {};
    char text[32];
    std::snprintf(text, sizeof text, "198.18.%d.%d", (index / 250) % 250, index % 250 + generation % 2);
    CopyTextIfFits(item.szIP, AsciiToUtf16(text));
    std::snprintf(text, sizeof text, "025E%08X", static_cast<unsigned>(index));
    CopyTextIfFits(item.szMAC, AsciiToUtf16(text));
    CopyTextIfFits(item.szModel, u"Beryl Indoor Panel 10");
    std::snprintf(text, sizeof text, "0101%04d", index % 10000);
    CopyTextIfFits(item.szDeviceID, AsciiToUtf16(text));
    CopyTextIfFits(item.szFirmware, u"120.30.10.114");
    return item;
}

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_device_list_ui";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *application;
}

// The main window with all devices listed once, as after the first discovery.
struct FilledWindow {
    FilledWindow()
    {
        CControl* control = CControl::GetInstance();
        control->ClearDeviceList();
        for (int i = 0; i < kDeviceCount; ++i) {
            const DEVICE_ITEM_T item = MakeDevice(i, 0);
            control->UpdateDevice(&item);
        }
        window.InitWindow();
        window.show();
        window.UpdateDeviceList();
        QCoreApplication::processEvents();
    }
    QApplication& application = Application(); // before any widget
    CLanSeekerDlg window;
};

void ChangeOneDevice(int generation)
{
    const DEVICE_ITEM_T item = MakeDevice((generation * 7919) % kDeviceCount, generation);
    CControl::GetInstance()->UpdateDevice(&item);
}

// Argument 1 adds the repaint that follows on the window's thread.
void BM_UpdateDeviceListOneChanged(benchmark::State& state)
{
    const bool withRepaint = state.range(0) != 0;
    FilledWindow filled;
    int generation = 1;
    for (auto _ : state) {
        state.PauseTiming();
        ChangeOneDevice(generation++);
        state.ResumeTiming();
        filled.window.UpdateDeviceList();
        if (withRepaint)
            QCoreApplication::processEvents();
    }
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
