// File tab figures on a million-trace file: the trace-header export rate, and Save after
// editing every trace against the time it takes to read the file's headers.

#include "benchsupport.h"

#include "segyfilewidget.h"

#include "segyfixturewriter.h"
#include "segyreader.h"
#include "segytraceheadertablemodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int traceCount = 1000000;
constexpr int srcXColumn = 21;

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreenPlatform();
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath("million.sgy");
    const QString csvPath = dir.filePath("million.csv");

    SegyFixtureWriter writer;
    writer.byteOrder = TarvelSEG::BigEndian;
    writer.format = 5;
    writer.traceSamples = 4;
    writer.traceCount = traceCount;
    writer.traceHeader = [](int trace, TarvelSEG::SegyTraceHeader& header) {
        header.FLD_REC_ORIG = 1000 + trace / 240;
        header.ENSEMBLE_NO = trace / 60;
        header.SRC_X = 512000 + trace;
        header.SRC_Y = 6230000 - trace;
        header.RCV_X = 513000 + trace;
        header.RCV_Y = 6231000 - trace;
        header.SRC_RCV_DIST = (trace % 240) * 25;
    };
    if (!writer.writeTo(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("file: %d traces, %.1f MB\n", traceCount, double(QFileInfo(path).size()) / 1e6);

    QElapsedTimer timer;
    double readSeconds = 0.0;
    {
        TarvelSEG::SEGYReader reader;
        timer.start();
        const bool ok = reader.loadFromFile(path);
        readSeconds = bench::seconds(timer);
        std::printf("read headers (reader load): %.3f s%s\n", readSeconds, ok ? "" : " (FAILED)");
    }

    SEGYFileWidget tab;
    timer.start();
    tab.openFile(path);
    std::printf("open in a tab: %.3f s\n", bench::seconds(timer));

    auto* table = tab.findChild<QTableView*>(QStringLiteral("tracesTableView"));
    QAbstractItemModel* model = table->model();
    timer.start();
    for (int row = 0; row < model->rowCount(); ++row)
        model->setData(model->index(row, srcXColumn), 700000 + row, Qt::EditRole);
    std::printf("edit every trace: %.3f s\n", bench::seconds(timer));

    timer.start();
    tab.saveChanges();
    const double saveSeconds = bench::seconds(timer);
    std::printf("save after editing every trace: %.3f s = %.2f x the header read (goal: at most 2)\n",
                saveSeconds, saveSeconds / readSeconds);

    QFile csv(csvPath);
    timer.start();
    const bool exported = tab.writeTraceHeadersCsv(&csv);
    const double exportSeconds = bench::seconds(timer);
    const double megabytes = double(QFileInfo(csvPath).size()) / 1e6;
    std::printf("trace-header export, 93 columns: %.1f MB in %.3f s = %.0f MB/s (goal: at least 100)%s\n",
                megabytes, exportSeconds, megabytes / exportSeconds, exported ? "" : " (FAILED)");
    return 0;
}
