// Prints the time of saving every trace header of a 1,000,000-trace file next to
// the time of loading it, and of decoding one trace of each sample format.
// Usage: bench_segy_samples_save [traces]

#include "segyfixturewriter.h"
#include "segyreader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QVector>
#include <QTemporaryDir>

#include <cstdio>

using namespace TarvelSEG;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the trace count from the first argument, 1,000,000 without one.
    const int traces = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;

    QTemporaryDir dir;
    const QString path = dir.filePath("bench.sgy");
    SegyFixtureWriter writer;
    writer.format = SampleFormatIeeeFloat32;
    writer.traceCount = traces;
    writer.traceSamples = 250;
    QElapsedTimer timer;
    timer.start();
    if (!writer.writeTo(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("file: %d traces, %.1f MB, written in %.2f s\n", traces, writer.fileSize() / 1e6,
                timer.elapsed() / 1000.0);

    SEGYReader reader;
    timer.restart();
    const bool loaded = reader.loadFromFile(path);
    const double loadSeconds = timer.nsecsElapsed() / 1e9;
    // A load that reports success but finds another number of trace headers also counts as failed.
    if (!loaded || reader.traceHeaders().size() != traces) {
        std::fprintf(stderr, "load failed\n");
        return 1;
    }
    std::printf("loadFromFile:                 %8.3f s\n", loadSeconds);

    QVector<int> all;
    all.reserve(traces);
    // Changing every trace's SRC_X to its index gives each header something to save; the same
    // index list feeds both save calls.
    for (int i = 0; i < traces; ++i) {
        reader.traceHeaders().at(i)->SRC_X = i;
        all.append(i);
    }
    timer.restart();
    const bool saved = reader.saveTraceHeaderList(all);
    std::printf("saveTraceHeaderList (all):    %8.3f s%s\n", timer.nsecsElapsed() / 1e9, saved ? "" : " FAILED");
    // The same indices as a set, to time saving from a set against saving from a list.
    const QSet<int> allAsSet(all.cbegin(), all.cend());
    timer.restart();
    const bool savedAsSet = reader.saveTraceHeaders(allAsSet);
    std::printf("saveTraceHeaders (set of all):%8.3f s%s\n", timer.nsecsElapsed() / 1e9, savedAsSet ? "" : " FAILED");

    timer.restart();
    const bool textSaved = reader.saveTextHeader(QByteArray(3200, 'C'));
    std::printf("saveTextHeader:               %8.3f ms%s\n", timer.nsecsElapsed() / 1e6,
                textSaved ? "" : " FAILED");

    // One trace of 1000 stored bytes per format, read and decoded repeatedly.
    const int rounds = 20000;
    // Tries every format number from 0 to 16. Where sampleSize gives 0 the sample count is 250;
    // otherwise it fills 1000 bytes, e.g. width 4 gives 250 samples, width 2 gives 500, width 1
    // gives 1000.
    for (int format = 0; format <= 16; ++format) {
        const int width = SEGYReader::sampleSize(format);
        const quint64 count = width ? quint64(1000 / width) : 250;
        timer.restart();
        for (int i = 0; i < rounds; ++i)
            delete[] reader.readTraceSamples(i % traces, format, count);
        std::printf("readTraceSamples format %2d:   %8.2f us per trace (%llu samples)\n", format,
                    timer.nsecsElapsed() / 1e3 / rounds, static_cast<unsigned long long>(count));
    }
    reader.close();
    // Nothing runs an event loop here, so objects queued for deferred deletion are deleted now,
    // after the reader is closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
