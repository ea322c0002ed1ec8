// Times the trace-header table over a million traces with a view attached, as the file tab has
// it: sorting by a column against a plain stable sort of the same keys, and checking or
// unchecking a field while the table is sorted (each re-filters and re-sorts every row).
// Usage: bench_table [TRACE_COUNT]

#include "benchsupport.h"

#include "segyfieldtables.h"
#include "segyfixturewriter.h"
#include "segyreader.h"
#include "segytraceheaderfilterproxymodel.h"
#include "segytraceheadertablemodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int kCdpX = 71;
constexpr int kEnsembleNo = 5;

constexpr int rounds = 3;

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

// The plainest stable sort of the same rows by the same keys, from the same order: (key, row)
// pairs in one array, in the order the table shows them now.
double stableSortFloor(const SegyTraceHeaderFilterProxyModel& proxy, const SegyTraceHeaderTableModel& model,
                       int column, Qt::SortOrder order)
{
    const TarvelSEG::SegyField& field = TarvelSEG::segyTraceHeaderFields[column];
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(static_cast<std::size_t>(proxy.rowCount()));
    for (int row : proxy.sourceRows())
        pairs.emplace_back(int(TarvelSEG::readField(model.records().at(row), field)), row);
    using Pair = std::pair<int, int>;
    const auto ascending = [](const Pair& a, const Pair& b) { return a.first < b.first; };
    const auto descending = [](const Pair& a, const Pair& b) { return b.first < a.first; };
    return secondsOf([&] {
        if (order == Qt::AscendingOrder)
            std::stable_sort(pairs.begin(), pairs.end(), ascending);
        else
            std::stable_sort(pairs.begin(), pairs.end(), descending);
    });
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreenPlatform();
    QApplication app(argc, argv);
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

    // The view as the file tab has it, with a current cell; the sorts go through it as a click
    // on a column header does, and the view's own relayout and repaint are counted.
    QTableView view;
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setSortingEnabled(true);
    view.setModel(&proxy);
    view.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    view.resize(1000, 600);
    view.show();
    view.setCurrentIndex(proxy.index(0, 0));
    QCoreApplication::processEvents();
    const auto sortBy = [&](int column, Qt::SortOrder order) {
        return secondsOf([&] {
            // A click on a column header sets its indicator, which sorts once (sortByColumn
            // would sort twice in this Qt).
            view.horizontalHeader()->setSortIndicator(column, order);
            QCoreApplication::processEvents();
        });
    };

    std::vector<double> sorts;
    std::vector<double> floors;
    bool ascendingOk = true;
    bool descendingOk = true;
    for (int round = 0; round < rounds; ++round) {
        floors.push_back(stableSortFloor(proxy, model, kCdpX, Qt::AscendingOrder));
        sorts.push_back(sortBy(kCdpX, Qt::AscendingOrder));
        ascendingOk = ascendingBy(proxy, kCdpX, true) && ascendingOk;
        floors.push_back(stableSortFloor(proxy, model, kEnsembleNo, Qt::DescendingOrder));
        sorts.push_back(sortBy(kEnsembleNo, Qt::DescendingOrder));
        descendingOk = ascendingBy(proxy, kEnsembleNo, false) && descendingOk;
    }
    if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
        for (std::size_t i = 0; i < sorts.size(); ++i)
            std::printf("sort %.3f s, floor %.3f s\n", sorts[i], floors[i]);
    // Visibility changes rebuild the mapping lazily: the row count makes the proxy do the work.
    std::vector<double> toggles;
    for (int round = 0; round < rounds; ++round) {
        toggles.push_back(secondsOf([&] {
            proxy.setColumnVisible(80, false);
            (void)proxy.rowCount();
            QCoreApplication::processEvents();
        }));
        toggles.push_back(secondsOf([&] {
            proxy.setColumnVisible(80, true);
            (void)proxy.rowCount();
            QCoreApplication::processEvents();
        }));
    }
    const bool stillSorted = ascendingBy(proxy, kEnsembleNo, false);

    const double sort = bench::median(sorts);
    const double floor = bench::median(floors);
    const double toggle = bench::median(toggles);
    std::printf("traces                         %d\n", model.rowCount());
    std::printf("load (reader)                  %.3f s\n", load);
    std::printf("first proxy mapping            %.3f s\n", mapping);
    std::printf("sort by a column, view attached %.3f s median of %d (CDP_X ascending, ENSEMBLE_NO descending)%s\n",
                sort, int(sorts.size()), ascendingOk && descendingOk ? "" : "  (WRONG ORDER)");
    std::printf("floor: std::stable_sort of the (key, row) pairs %.3f s median\n", floor);
    std::printf("sort / floor                   %.1f (goal: at most 8)%s\n", sort / floor,
                sort / floor <= 8.0 ? "" : "  MISSED");
    std::printf("check or uncheck a field while sorted %.3f s median of %d = %.2f sorts (goal: at most 1)%s\n",
                toggle, int(toggles.size()), toggle / sort, toggle <= sort ? "" : "  MISSED");
    if (!stillSorted)
        std::printf("the rows lost their order when a field was checked  (WRONG ORDER)\n");
    return ascendingOk && descendingOk && stillSorted ? 0 : 1;
}
