// Time to fill the data table with 5,000 rows of 12 columns and lay it out and paint it once,
// and the time of one scroll step of a page including the frame that repaints it, against a
// single plain table view of the same model and size scrolled the same way.

#include "controls2/table_model.h"

#include "app/controls/data_table.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <benchmark/benchmark.h>

namespace {

HorizontalDataTable::Args tableArgs()
{
    HorizontalDataTable::Args a;
    a.leftColumnWidth = 100;
    for (int c = 1; c < 12; ++c)
        a.rightColumnWidths << 90;
    a.rowSeparator = QColor(0, 0, 0, 20);
    return a;
}

// One frame: the window paints what the step made dirty, each widget once (a repaint() of one
// view would already paint every dirty widget of the window, so a second one paints twice).
void paintFrame() { QCoreApplication::processEvents(); }

void scrollOnePage(QScrollBar *bar)
{
    int next = bar->value() + bar->pageStep();
    if (next > bar->maximum())
        next = 0;
    bar->setValue(next);
    paintFrame();
}

void BM_TableFill(benchmark::State &state)
{
    for (auto _ : state) {
        QuoteLikeModel model(5000, 12);
        HorizontalDataTable table(&model, tableArgs());
        table.resize(900, 600);
        table.show();
        paintFrame();
    }
}
BENCHMARK(BM_TableFill)->Unit(benchmark::kMillisecond);

void BM_TableScrollPage(benchmark::State &state)
{
    QuoteLikeModel model(5000, 12);
    HorizontalDataTable table(&model, tableArgs());
    table.resize(900, 600);
    table.show();
    paintFrame();
    QScrollBar *bar = table.rightView()->verticalScrollBar();
    for (auto _ : state)
        scrollOnePage(bar);
    state.counters["rows"] = 5000;
}
BENCHMARK(BM_TableScrollPage)->Unit(benchmark::kMicrosecond);

// The baseline: one plain view, no frozen column, no shadows, no separators.
void BM_PlainViewScrollPage(benchmark::State &state)
{
    QuoteLikeModel model(5000, 12);
    QTableView view;
    view.setModel(&model);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.resize(900, 600);
    view.show();
    paintFrame();
    for (auto _ : state)
        scrollOnePage(view.verticalScrollBar());
    state.counters["rows"] = 5000;
}
BENCHMARK(BM_PlainViewScrollPage)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
