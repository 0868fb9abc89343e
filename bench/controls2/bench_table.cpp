// Time to fill the data table with 5,000 rows of 12 columns and lay it out and paint it once,
// and the time of one scroll step of a page including the repaint of both views.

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

void paintNow(HorizontalDataTable &t)
{
    t.leftView()->viewport()->repaint();
    t.rightView()->viewport()->repaint();
}

void BM_TableFill(benchmark::State &state)
{
    for (auto _ : state) {
        QuoteLikeModel model(5000, 12);
        HorizontalDataTable table(&model, tableArgs());
        table.resize(900, 600);
        table.show();
        QCoreApplication::processEvents();
        paintNow(table);
    }
}
BENCHMARK(BM_TableFill)->Unit(benchmark::kMillisecond);

void BM_TableScrollPage(benchmark::State &state)
{
    QuoteLikeModel model(5000, 12);
    HorizontalDataTable table(&model, tableArgs());
    table.resize(900, 600);
    table.show();
    QCoreApplication::processEvents();
    QScrollBar *bar = table.rightView()->verticalScrollBar();
    for (auto _ : state) {
        int next = bar->value() + bar->pageStep();
        if (next > bar->maximum())
            next = 0;
        bar->setValue(next);
        paintNow(table);
    }
    state.counters["rows"] = 5000;
}
BENCHMARK(BM_TableScrollPage)->Unit(benchmark::kMicrosecond);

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
