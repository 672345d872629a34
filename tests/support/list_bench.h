// What the window benchmarks share: an offscreen application and the devices they list.
#pragma once

#include "app/lanseeker_dlg.h"
#include "base/wide_text.h"
#include "core/control.h"
#include "protocol/records.h"

#include <QApplication>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

// The application every widget needs, created once, offscreen unless the caller chose otherwise.
inline QApplication& OffscreenApplication()
{
    static int argc = 1;
    static char name[] = "lanseeker_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *application;
}

// Device `index` (up to 125,000 distinct addresses in 198.18.0.0/15); an odd `generation`
// moves its address by one, which is what changes when it answers again.
inline DEVICE_ITEM_T MakeListedDevice(int index, int generation)
{
    DEVICE_ITEM_T item{};
    char text[32];
    std::snprintf(
        text, sizeof text, "198.%d.%d.%d", 18 + index / 62500, (index / 250) % 250, index % 250 + generation % 2);
    CopyTextIfFits(item.szIP, AsciiToUtf16(text));
    std::snprintf(text, sizeof text, "025E%08X", static_cast<unsigned>(index));
    CopyTextIfFits(item.szMAC, AsciiToUtf16(text));
    CopyTextIfFits(item.szModel, u"Beryl Indoor Panel 10");
    std::snprintf(text, sizeof text, "0101%04d", index % 10000);
    CopyTextIfFits(item.szDeviceID, AsciiToUtf16(text));
    CopyTextIfFits(item.szFirmware, u"120.30.10.114");
    return item;
}

// The device whose address changes at `generation`: spread over the list, never out of it.
inline int ChangedDeviceIndex(long long generation, int deviceCount)
{
    return static_cast<int>((generation * 7919) % deviceCount);
}

// One list update, then the window's events until its list has caught up with the device table.
inline void LetListCatchUp(CLanSeekerDlg& window)
{
    window.UpdateDeviceList();
    while (!window.IsDeviceListCurrent())
        QCoreApplication::processEvents();
}

// The device table holds exactly devices 0 .. count - 1, as after a discovery.
inline void FillDeviceTable(int count)
{
    CControl* control = CControl::GetInstance();
    control->ClearDeviceList();
    for (int i = 0; i < count; ++i) {
        const DEVICE_ITEM_T item = MakeListedDevice(i, 0);
        control->UpdateDevice(&item);
    }
}

// One of `count` listed devices answers with another address.
inline void ChangeListedDevice(int generation, int count)
{
    const DEVICE_ITEM_T item = MakeListedDevice(ChangedDeviceIndex(generation, count), generation);
    CControl::GetInstance()->UpdateDevice(&item);
}

// The list a second after discovery: the next change has rewritten every new row as stored.
inline void SettleListAfterDiscovery(CLanSeekerDlg& window, int count)
{
    ChangeListedDevice(1, count);
    LetListCatchUp(window);
}

// Times the list update after one device changed, from generation `generation` on; with
// `withRepaint` the repaint that follows on the window's thread too.
inline void TimeOneDeviceChanged(
    benchmark::State& state, CLanSeekerDlg& window, int count, int& generation, bool withRepaint)
{
    for (auto _ : state) {
        state.PauseTiming();
        ChangeListedDevice(generation++, count);
        state.ResumeTiming();
        window.UpdateDeviceList();
        if (withRepaint)
            QCoreApplication::processEvents();
    }
}
