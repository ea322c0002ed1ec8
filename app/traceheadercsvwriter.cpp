#include "traceheadercsvwriter.h"

#include "segytraceheadertablemodel.h"

#include <QByteArray>
#include <QIODevice>

namespace {

// Bytes gathered before each write: few enough calls that their cost vanishes.
constexpr int flushThreshold = 4 << 20;

bool flush(QIODevice* device, const char* data, qint64 size)
{
    return device->write(data, size) == size;
}

} // namespace

bool TraceHeaderCsvWriter::writeRows(QIODevice* device, const QVector<TarvelSEG::SegyTraceHeader*>& records,
                                     const QVector<int>& rows, const QList<int>& columns)
{
    // Room for the longest possible line: every cell at its widest, its ";", and CR LF.
    const int lineCapacity = columns.size() * (SegyTraceHeaderTableModel::MaxFieldTextLength + 1) + 2;
    const QVector<int> fields = columns.toVector();
    QByteArray buffer(flushThreshold + lineCapacity, Qt::Uninitialized);
    char* const begin = buffer.data();
    char* out = begin;
    for (int row : rows) {
        const TarvelSEG::SegyTraceHeader* header = row >= 0 && row < records.size() ? records.at(row) : nullptr;
        // The model's own text keeps every cell identical to what the table shows.
        out = SegyTraceHeaderTableModel::writeRowText(header, fields.constData(), fields.size(), ';', out);
        *out++ = '\r';
        *out++ = '\n';
        if (out - begin >= flushThreshold) {
            if (!flush(device, begin, out - begin))
                return false;
            out = begin;
        }
    }
    return out == begin || flush(device, begin, out - begin);
}
