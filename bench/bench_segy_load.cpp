// Times a full trace-header load of a 1,000,000-trace file against its floor: one sequential
// pass in large blocks that copies each 240-byte header into one array. Prints the figures.
//
//   bench_segy_load [FILE]   FILE: an existing file of fixed-length traces (else one is written
//                            to a temporary folder and removed afterwards)

#include "segyfixturewriter.h"
#include "segyreader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace TarvelSEG;

namespace {

constexpr int TraceCount = 1000000;
constexpr int SamplesPerTrace = 250;

qint64 procStatusKiB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray wanted(key);
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Resets the peak resident size so the next reading covers only what follows.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The floor: read the file once in large sequential blocks and copy every trace header out.
double floorSeconds(const QString& path, qint64 traceBytes, qint64* headersCopied)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1.0;
    const qint64 traces = (file.size() - 3600) / traceBytes;
    std::vector<char> headers(static_cast<std::size_t>(traces) * 240);
    const qint64 tracesPerBlock = std::max<qint64>(1, (qint64(4) << 20) / traceBytes);
    std::unique_ptr<char[]> block(new char[tracesPerBlock * traceBytes]);
    file.seek(3600);
    qint64 done = 0;
    while (done < traces) {
        const qint64 count = std::min(tracesPerBlock, traces - done);
        if (file.read(block.get(), count * traceBytes) != count * traceBytes)
            break;
        for (qint64 i = 0; i < count; ++i)
            std::memcpy(headers.data() + (done + i) * 240, block.get() + i * traceBytes, 240);
        done += count;
    }
    *headersCopied = done;
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    QString path = app.arguments().value(1);
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("bench.sgy"));
        SegyFixtureWriter fixture;
        fixture.format = 5;
        fixture.traceCount = TraceCount;
        fixture.traceSamples = SamplesPerTrace;
        QElapsedTimer timer;
        timer.start();
        if (!fixture.writeTo(path)) {
            out << "could not write " << path << "\n";
            return 1;
        }
        out << "wrote " << path << " (" << QFile(path).size() << " bytes) in " << timer.elapsed() << " ms\n";
    }

    // Bring the file into the page cache so both passes measure the same thing.
    qint64 copied = 0;
    floorSeconds(path, 240 + 4 * SamplesPerTrace, &copied);
    const double floor = floorSeconds(path, 240 + 4 * SamplesPerTrace, &copied);

    const qint64 rssBefore = procStatusKiB("VmRSS:");
    resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    int traces = 0;
    {
        SEGYReader reader;
        if (!reader.loadFromFile(path)) {
            out << "load failed:\n" << reader.errors() << "\n";
            return 1;
        }
        traces = reader.traceHeaders().size();
    }
    const double load = timer.nsecsElapsed() / 1e9;
    const qint64 peak = procStatusKiB("VmHWM:");
    const double bytesPerTrace = traces > 0 ? (peak - rssBefore) * 1024.0 / traces : 0.0;

    out << "traces loaded:          " << traces << " (floor copied " << copied << " headers)\n";
    out << "floor (block pass):     " << QString::number(floor, 'f', 3) << " s\n";
    out << "loadFromFile:           " << QString::number(load, 'f', 3) << " s\n";
    out << "load / floor:           " << QString::number(load / floor, 'f', 2) << "\n";
    out << "peak memory of load:    " << (peak - rssBefore) / 1024 << " MiB ("
        << QString::number(bytesPerTrace, 'f', 0) << " bytes per trace)\n";
    return 0;
}
