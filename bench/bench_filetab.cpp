// File tab figures on a million-trace file: the trace-header export rate against the plainest
// way to write the same cells, and Save after editing every trace against the time it takes to
// read the file's headers.

#include "benchsupport.h"

#include "segyfilewidget.h"

#include "segyfieldtables.h"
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

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

namespace {

constexpr int traceCount = 1000000;
// The column index of the view's model that the edit loop rewrites on every row.
constexpr int srcXColumn = 21;
// Export and floor alternate this many times; with 5 rounds the median taken below is the third of
// the sorted ratios.
constexpr int exportRounds = 5;

// The fastest plain way to write the same cells: every field of every record formatted with
// std::to_chars (raw fields as hex digits) into one buffer, one write per 4 MiB.
bool writeFloorCsv(QFile* file, const QVector<TarvelSEG::SegyTraceHeader*>& records)
{
    if (!file->open(QIODevice::WriteOnly))
        return false;
    // 4 << 20 is 4,194,304 bytes. The flush check runs only after a whole record is appended, so a
    // record may run past the block, and the 4096 spare bytes must hold that overrun.
    constexpr std::size_t block = 4 << 20;
    std::vector<char> buffer(block + 4096);
    char* const begin = buffer.data();
    char* out = begin;
    bool ok = true;
    for (const TarvelSEG::SegyTraceHeader* record : records) {
        for (int column = 0; column < TarvelSEG::SegyTraceHeaderFieldCount; ++column) {
            const TarvelSEG::SegyField& field = TarvelSEG::segyTraceHeaderFields[column];
            if (field.type == TarvelSEG::SegyFieldType::Raw) {
                // A raw field's bytes are read straight from the record at the field's offset and
                // written as two hex digits each, high nibble first; byte 0x3A becomes "3a".
                const auto* bytes = reinterpret_cast<const unsigned char*>(record) + field.offset;
                for (int i = 0; i < field.width; ++i) {
                    *out++ = "0123456789abcdef"[bytes[i] >> 4];
                    *out++ = "0123456789abcdef"[bytes[i] & 0xf];
                }
            } else {
                // Twelve characters of room are enough for any int: the longest, -2147483648,
                // takes 11.
                out = std::to_chars(out, out + 12, int(TarvelSEG::readField(record, field))).ptr;
            }
            *out++ = ';';
        }
        *out++ = '\r';
        *out++ = '\n';
        // Flushes once a block's worth has gathered, then reuses the buffer from its start.
        if (std::size_t(out - begin) >= block) {
            // A short write clears ok, but writing goes on, so the timing still covers the whole
            // file.
            ok = file->write(begin, out - begin) == out - begin && ok;
            out = begin;
        }
    }
    // Writes the last partial block; with no records this writes zero bytes and still succeeds.
    ok = file->write(begin, out - begin) == out - begin && ok;
    file->close();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreenPlatform();
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath("million.sgy");
    const QString csvPath = dir.filePath("million.csv");
    const QString floorPath = dir.filePath("floor.csv");

    SegyFixtureWriter writer;
    writer.byteOrder = TarvelSEG::BigEndian;
    writer.format = 5;
    writer.traceSamples = 4;
    writer.traceCount = traceCount;
    // Header values change with the trace number, so cells differ row to row; trace 250 gets
    // FLD_REC_ORIG 1001, ENSEMBLE_NO 4 and SRC_RCV_DIST (250 % 240) * 25 = 250.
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
        // The reader is destroyed at the closing brace, before the tab opens the same file; its
        // load time is the base for the save ratio.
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
    // Writing through the view's model reaches every row; row 0 gets 700000, so each trace's value
    // changes and the save must write every header.
    for (int row = 0; row < model->rowCount(); ++row)
        model->setData(model->index(row, srcXColumn), 700000 + row, Qt::EditRole);
    std::printf("edit every trace: %.3f s\n", bench::seconds(timer));

    timer.start();
    // Only the time counts here; the save's result is not checked.
    tab.saveChanges();
    const double saveSeconds = bench::seconds(timer);
    std::printf("save after editing every trace: %.3f s = %.2f x the header read (goal: at most 2)\n",
                saveSeconds, saveSeconds / readSeconds);

    // The export against the floor, alternately, so that both see the same load.
    std::vector<double> ratios;
    bool exported = true;
    for (int round = 0; round < exportRounds; ++round) {
        QFile csv(csvPath);
        timer.start();
        // Each round is ANDed in, so one failed export fails the exit code.
        exported = tab.writeTraceHeadersCsv(&csv) && exported;
        const double exportSeconds = bench::seconds(timer);
        const double megabytes = double(QFileInfo(csvPath).size()) / 1e6;

        QFile floorCsv(floorPath);
        timer.start();
        // The floor formats the very records that the tab's model holds, so both write the same
        // cells.
        const bool floorOk = writeFloorCsv(&floorCsv, tab.findChild<SegyTraceHeaderTableModel*>()->records());
        const double floorSeconds = bench::seconds(timer);
        const double floorMegabytes = double(QFileInfo(floorPath).size()) / 1e6;

        const double rate = megabytes / exportSeconds;
        const double floorRate = floorMegabytes / floorSeconds;
        // A ratio above 1 means the tab's export wrote faster than the floor.
        ratios.push_back(rate / floorRate);
        std::printf("trace-header export, 93 columns: %.1f MB in %.3f s = %.0f MB/s; floor (to_chars, one write "
                    "per 4 MiB) %.0f MB/s; ratio %.2f%s%s\n",
                    megabytes, exportSeconds, rate, floorRate, rate / floorRate, exported ? "" : " (FAILED)",
                    floorOk ? "" : " (FLOOR FAILED)");
    }
    std::sort(ratios.begin(), ratios.end());
    const double ratio = ratios[ratios.size() / 2];
    std::printf("export / floor, median of %d: %.2f (goal: at least 0.5)%s\n", exportRounds, ratio,
                ratio >= 0.5 ? "" : "  MISSED");
    // The exit code follows only the export's success; a missed goal is printed but does not fail
    // the bench.
    return exported ? 0 : 1;
}
