// Plot figures on a million-trace file: a Headers refresh after the current cell moves within a
// column, after it moves to another column, and after the rows are sorted, each with its repaint;
// and a Trace data refresh for comparison. The sorted figures are set against the unsorted ones
// measured in the same run.

#include "benchsupport.h"

#include "segyfilewidget.h"

#include "segyfixturewriter.h"
#include "vexilwidget.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int traceCount = 1000000;
constexpr int srcXColumn = 21;
constexpr int srcYColumn = 22;
constexpr int repeats = 20;
constexpr int sortedRounds = 3;

struct Figures {
    double median = 0.0;
    double worst = 0.0;
};

// Milliseconds of `step` followed by a synchronous repaint of the plot.
template <typename Step>
Figures measure(VexilWidget* plot, int runs, Step step)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        plot->repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Released series are deleted here, outside the timed part, as the event loop would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        for (double t : times)
            std::printf(" %.1f", t);
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

void print(const char* what, const Figures& f)
{
    std::printf("%-52s median %8.2f ms, worst %8.2f ms\n", what, f.median, f.worst);
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreenPlatform();
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath("million.sgy");
    SegyFixtureWriter writer;
    writer.byteOrder = TarvelSEG::BigEndian;
    writer.format = 5;
    writer.traceSamples = 4;
    writer.traceCount = traceCount;
    writer.traceHeader = [](int trace, TarvelSEG::SegyTraceHeader& header) {
        header.SRC_X = 512000 + (trace * 7919) % 100000;
        header.SRC_Y = 6230000 - trace;
    };
    if (!writer.writeTo(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("file: %d traces, %.1f MB\n", traceCount, double(QFileInfo(path).size()) / 1e6);

    SEGYFileWidget tab;
    tab.resize(1280, 800);
    tab.show();
    tab.openFile(path);
    QCoreApplication::processEvents();

    auto* table = tab.findChild<QTableView*>(QStringLiteral("tracesTableView"));
    auto* mode = tab.findChild<QComboBox*>(QStringLiteral("plotComboBox"));
    auto* plot = tab.findChild<VexilWidget*>(QStringLiteral("plotWidget"));
    if (!table || !mode || !plot)
        return 1;
    auto* proxy = qobject_cast<QAbstractProxyModel*>(table->model());
    // The table and the plot sit on the trace-header page; a hidden plot would not paint.
    auto* pages = tab.findChild<QTabWidget*>(QStringLiteral("tabWidget_2"));
    if (!pages)
        return 1;
    pages->setCurrentWidget(pages->widget(pages->count() - 1));
    QCoreApplication::processEvents();
    if (!plot->isVisible() || plot->width() < 100) {
        std::fprintf(stderr, "the plot is not shown\n");
        return 1;
    }
    std::printf("plot: %d x %d pixels\n", plot->width(), plot->height());

    print("Trace data: current row changes", measure(plot, repeats, [&](int i) {
              table->setCurrentIndex(proxy->index(1000 + i * 37, srcXColumn));
          }));

    mode->setCurrentIndex(2);
    // The plot shows SRC_X now; each of these moves to the other column, whose points are built.
    const Figures firstRefresh = measure(plot, 5, [&](int i) {
        table->setCurrentIndex(proxy->index(0, i % 2 == 0 ? srcYColumn : srcXColumn));
    });
    print("Headers: first refresh of a column (builds the points)", firstRefresh);
    const Figures rowChange = measure(plot, repeats, [&](int i) {
        table->setCurrentIndex(proxy->index(1 + i * 4099, srcYColumn));
    });
    print("Headers: current row changes within the column", rowChange);
    print("Headers: current column changes", measure(plot, repeats, [&](int i) {
              table->setCurrentIndex(proxy->index(5, i % 2 == 0 ? srcXColumn : srcYColumn));
          }));

    // Each sort is followed by the refresh that maps the rows again and builds the points.
    std::vector<double> sortedRefreshes;
    for (int i = 0; i < sortedRounds; ++i) {
        QElapsedTimer sortTimer;
        sortTimer.start();
        // As a click on the column header does (sortByColumn would sort twice in this Qt).
        table->horizontalHeader()->setSortIndicator(srcXColumn, i % 2 == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
        std::printf("%-52s %8.2f ms\n",
                    i % 2 == 0 ? "sort by SRC_X ascending (table only)" : "sort by SRC_X descending (table only)",
                    double(sortTimer.nsecsElapsed()) / 1e6);
        sortedRefreshes.push_back(measure(plot, 1, [&](int) {
                                      table->setCurrentIndex(proxy->index(3 + i, srcXColumn));
                                  }).median);
    }
    std::sort(sortedRefreshes.begin(), sortedRefreshes.end());
    const Figures sortedFirstRefresh{sortedRefreshes[sortedRefreshes.size() / 2], sortedRefreshes.back()};
    print("Headers, sorted: first refresh (maps the rows again)", sortedFirstRefresh);
    const Figures sortedRowChange = measure(plot, repeats, [&](int i) {
        table->setCurrentIndex(proxy->index(10 + i * 4099, srcXColumn));
    });
    print("Headers, sorted: current row changes within the column", sortedRowChange);

    const double rowRatio = sortedRowChange.median / rowChange.median;
    const double refreshRatio = sortedFirstRefresh.median / firstRefresh.median;
    std::printf("sorted / unsorted, row change: %.2f (goal: at most 2)%s\n", rowRatio,
                rowRatio <= 2.0 ? "" : "  MISSED");
    std::printf("sorted / unsorted, first refresh of a column: %.2f (goal: at most 10)%s\n", refreshRatio,
                refreshRatio <= 10.0 ? "" : "  MISSED");
    return 0;
}
