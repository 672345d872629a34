// Report list at scale: 10,000 rows, one visible row changed (or all rows rewritten) and the view repainted.
#include "controls/my_list_ctrl.h"

#include <QApplication>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {
constexpr int kRows = 10000;
constexpr int kColumns = 7;

// Text is "row.column.generation", so row 3, column 2 at generation 0 reads "3.2.0"; a new
// generation makes every written cell differ from what it held.
std::u16string CellText(int row, int column, int generation)
{
    return QStringLiteral("%1.%2.%3").arg(row).arg(column).arg(generation).toStdU16String();
}

CMyListCtrl& ShownList()
{
    // Built once on first use and kept for the whole run, so both benchmarks share the same 10,000
    // rows. Column 0 has width 0, and only columns 1 to 6 get text.
    static CMyListCtrl* list = [] {
        auto* created = new CMyListCtrl;
        created->resize(1080, 585);
        for (int column = 0; column < kColumns; ++column)
            created->InsertColumn(column, u"Heading", column == 0 ? 0 : 150);
        created->SetRowHeight();
        created->BeginUpdate();
        for (int row = 0; row < kRows; ++row) {
            created->AppendItem(u"");
            for (int column = 1; column < kColumns; ++column)
                created->SetItemText(row, column, CellText(row, column, 0));
        }
        created->EndUpdate();
        created->show();
        // Events are processed and the viewport painted before returning, so the first timed round
        // does not also pay for the first show and paint.
        QCoreApplication::processEvents();
        created->viewport()->repaint();
        return created;
    }();
    return *list;
}

void BM_OneRowChangedAndRepainted(benchmark::State& state)
{
    CMyListCtrl& list = ShownList();
    int generation = 1;
    for (auto _ : state) {
        const int row = generation % 10; // a row on screen, so the repaint draws it
        list.BeginUpdate();
        for (int column = 1; column < kColumns; ++column)
            list.SetItemText(row, column, CellText(row, column, generation));
        list.EndUpdate();
        // repaint() paints at once, unlike update(), so the paint falls inside the timed loop.
        list.viewport()->repaint();
        ++generation;
    }
    // Reads 0 when the view was not visible or not exposed, in which case the repaints may have
    // drawn nothing.
    state.counters["exposed"] = list.viewport()->isVisible() && list.windowHandle() && list.windowHandle()->isExposed();
}
BENCHMARK(BM_OneRowChangedAndRepainted)->Unit(benchmark::kMillisecond);

void BM_AllRowsRewrittenAndRepainted(benchmark::State& state)
{
    CMyListCtrl& list = ShownList();
    int generation = 1000;
    for (auto _ : state) {
        list.BeginUpdate();
        // Each round writes 60,000 cells: 10,000 rows times 6 columns.
        for (int row = 0; row < kRows; ++row)
            for (int column = 1; column < kColumns; ++column)
                list.SetItemText(row, column, CellText(row, column, generation));
        list.EndUpdate();
        list.viewport()->repaint();
        ++generation;
    }
}
BENCHMARK(BM_AllRowsRewrittenAndRepainted)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // An already set platform is kept; it must be set before QApplication is built.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Built first so it removes its own arguments from argv and exists before ShownList creates a
    // widget.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
