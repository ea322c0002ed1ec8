// Plot figures on a million-trace file: a Headers refresh after the current cell moves within a
// column, after it moves to another column, and after the rows are sorted, each with its repaint;
// and a Trace data refresh for comparison.

#include "benchsupport.h"

#include "segyfilewidget.h"

#include "segyfixturewriter.h"
#include "vexilwidget.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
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
    print("Headers: first refresh of a column (builds the points)", measure(plot, 1, [&](int) {
              table->setCurrentIndex(proxy->index(0, srcYColumn));
          }));
    print("Headers: current row changes within the column", measure(plot, repeats, [&](int i) {
              table->setCurrentIndex(proxy->index(1 + i * 4099, srcYColumn));
          }));
    print("Headers: current column changes", measure(plot, repeats, [&](int i) {
              table->setCurrentIndex(proxy->index(5, i % 2 == 0 ? srcXColumn : srcYColumn));
          }));

    QElapsedTimer sortTimer;
    sortTimer.start();
    table->sortByColumn(srcXColumn, Qt::AscendingOrder);
    std::printf("%-52s %8.2f ms\n", "sort by SRC_X (table only)", double(sortTimer.nsecsElapsed()) / 1e6);
    print("Headers, sorted: first refresh (maps the rows again)", measure(plot, 1, [&](int) {
              table->setCurrentIndex(proxy->index(3, srcXColumn));
          }));
    print("Headers, sorted: current row changes within the column", measure(plot, repeats, [&](int i) {
              table->setCurrentIndex(proxy->index(10 + i * 4099, srcXColumn));
          }));
    return 0;
}
