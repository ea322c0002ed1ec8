// Times the trace-header table over a million traces: sorting by a column, and checking or
// unchecking a field while the table is sorted (each re-filters and re-sorts every row).
// Usage: bench_table [TRACE_COUNT]

#include "benchsupport.h"

#include "segyfixturewriter.h"
#include "segyreader.h"
#include "segytraceheaderfilterproxymodel.h"
#include "segytraceheadertablemodel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr int kCdpX = 71;
constexpr int kEnsembleNo = 5;

double secondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

bool ascendingBy(const SegyTraceHeaderFilterProxyModel& proxy, int proxyColumn, bool ascending)
{
    qint64 previous = 0;
    for (int row = 0; row < proxy.rowCount(); ++row) {
        const qint64 value = proxy.index(row, proxyColumn).data().toLongLong();
        if (row > 0 && (ascending ? value < previous : value > previous))
            return false;
        previous = value;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreenPlatform();
    QGuiApplication app(argc, argv);
    const int traces = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;

    QTemporaryDir dir;
    const QString path = dir.filePath("table.sgy");
    SegyFixtureWriter writer;
    writer.byteOrder = TarvelSEG::BigEndian;
    writer.format = 8;
    writer.traceSamples = 1;
    writer.traceCount = traces;
    writer.traceHeader = [](int trace, TarvelSEG::SegyTraceHeader& header) {
        // Coordinates well above 2^24 in a scrambled order, ensembles in runs of 60.
        header.CDP_X = qint32(500000000u + (quint32(trace) * 2654435761u) % 100000000u);
        header.ENSEMBLE_NO = trace / 60;
    };
    if (!writer.writeTo(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }

    TarvelSEG::SEGYReader reader;
    SegyTraceHeaderTableModel model;
    model.setReader(&reader);
    SegyTraceHeaderFilterProxyModel proxy;
    proxy.setSortRole(SegyTraceHeaderTableModel::SortRole);
    proxy.setSourceModel(&model);

    const double load = secondsOf([&] { reader.loadFromFile(path); });
    const double mapping = secondsOf([&] { (void)proxy.rowCount(); });
    const double sortAscending = secondsOf([&] { proxy.sort(kCdpX, Qt::AscendingOrder); });
    const bool ascendingOk = ascendingBy(proxy, kCdpX, true);
    const double sortDescending = secondsOf([&] { proxy.sort(kEnsembleNo, Qt::DescendingOrder); });
    const bool descendingOk = ascendingBy(proxy, kEnsembleNo, false);
    // Visibility changes rebuild the mapping lazily: the row count makes the proxy do the work.
    const double uncheck = secondsOf([&] {
        proxy.setColumnVisible(80, false);
        (void)proxy.rowCount();
    });
    const double check = secondsOf([&] {
        proxy.setColumnVisible(80, true);
        (void)proxy.rowCount();
    });
    const bool stillSorted = ascendingBy(proxy, kEnsembleNo, false);

    std::printf("traces                         %d\n", model.rowCount());
    std::printf("load (reader)                  %.3f s\n", load);
    std::printf("first proxy mapping            %.3f s\n", mapping);
    std::printf("sort by CDP_X ascending        %.3f s%s\n", sortAscending, ascendingOk ? "" : "  (WRONG ORDER)");
    std::printf("sort by ENSEMBLE_NO descending %.3f s%s\n", sortDescending, descendingOk ? "" : "  (WRONG ORDER)");
    std::printf("uncheck a field while sorted   %.3f s\n", uncheck);
    std::printf("check a field while sorted     %.3f s%s\n", check, stillSorted ? "" : "  (WRONG ORDER)");
    return ascendingOk && descendingOk && stillSorted ? 0 : 1;
}
