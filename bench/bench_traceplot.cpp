// Plot figures on a million-trace file: a Headers refresh after the current cell moves within a
// column, after it moves to another column, and the one a sort of the rows makes, each with its
// repaint; and a Trace data refresh for comparison. The sorted figures are set against the
// unsorted ones measured in the same run.

#include "benchsupport.h"

#include "segyfilewidget.h"
#include "segytraceheaderfilterproxymodel.h"

#include "segyfixturewriter.h"
#include "vexildataseriesrenderer.h"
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

    // Each sort ends in the plot's refresh, which maps the rows again and builds the points. It runs
    // when the proxy announces the new order, after the last layout change has reached every
    // receiver (the last of which is this program's), and is timed from there.
    auto* sortingProxy = qobject_cast<SegyTraceHeaderFilterProxyModel*>(proxy);
    auto* renderer = tab.findChild<VexilDataSeriesRenderer*>();
    if (!sortingProxy || !renderer)
        return 1;
    QElapsedTimer sinceLayoutChange;
    double refreshMs = 0.0;
    int seriesAdded = 0;
    QObject::connect(proxy, &QAbstractItemModel::layoutChanged, [&]() { sinceLayoutChange.start(); });
    QObject::connect(sortingProxy, &SegyTraceHeaderFilterProxyModel::rowOrderChanged,
                     [&]() { refreshMs = double(sinceLayoutChange.nsecsElapsed()) / 1e6; });
    QObject::connect(renderer, &VexilDataSeriesRenderer::hasDataItems, [&](bool has) { seriesAdded += has ? 1 : 0; });
    // The plot shows the field the rows are sorted by, so its points ascend along one axis.
    table->setCurrentIndex(proxy->index(3, srcXColumn));
    std::vector<double> sortedRefreshes;
    int mostRefreshes = 0;
    for (int i = 0; i < sortedRounds; ++i) {
        seriesAdded = 0;
        QElapsedTimer sortTimer;
        sortTimer.start();
        // As a click on the column header does (sortByColumn would sort twice in this Qt).
        table->horizontalHeader()->setSortIndicator(srcXColumn, i % 2 == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
        QElapsedTimer paintTimer;
        paintTimer.start();
        plot->repaint();
        const double paintMs = double(paintTimer.nsecsElapsed()) / 1e6;
        std::printf("%-52s %8.2f ms\n",
                    i % 2 == 0 ? "sort by SRC_X ascending (table, plot, repaint)"
                               : "sort by SRC_X descending (table, plot, repaint)",
                    double(sortTimer.nsecsElapsed()) / 1e6);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sortedRefreshes.push_back(refreshMs + paintMs);
        mostRefreshes = std::max(mostRefreshes, seriesAdded);
    }
    std::sort(sortedRefreshes.begin(), sortedRefreshes.end());
    const Figures sortedFirstRefresh{sortedRefreshes[sortedRefreshes.size() / 2], sortedRefreshes.back()};
    print("Headers, sorted: refresh after a sort (maps the rows again)", sortedFirstRefresh);
    std::printf("plot refreshes per sort: at most %d (goal: 1)%s\n", mostRefreshes, mostRefreshes == 1 ? "" : "  MISSED");
    const Figures sortedRowChange = measure(plot, repeats, [&](int i) {
        table->setCurrentIndex(proxy->index(10 + i * 4099, srcXColumn));
    });
    print("Headers, sorted: current row changes within the column", sortedRowChange);

    const double rowRatio = sortedRowChange.median / rowChange.median;
    const double refreshRatio = sortedFirstRefresh.median / firstRefresh.median;
    std::printf("sorted / unsorted, row change: %.2f (goal: at most 2)%s\n", rowRatio,
                rowRatio <= 2.0 ? "" : "  MISSED");
    std::printf("sorted refresh after a sort / first refresh of a column: %.2f (goal: at most 10)%s\n", refreshRatio,
                refreshRatio <= 10.0 ? "" : "  MISSED");
    return 0;
}
