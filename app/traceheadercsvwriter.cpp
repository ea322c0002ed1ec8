#include "traceheadercsvwriter.h"

#include "segytraceheadertablemodel.h"

#include <QByteArray>
#include <QIODevice>
#include <QVariant>

namespace {

constexpr int flushThreshold = 1 << 20;

void appendInt(QByteArray& buffer, int value)
{
    char digits[12];
    int length = 0;
    // Work in unsigned so that the most negative value needs no special case.
    unsigned int magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    do {
        digits[length++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        buffer.append('-');
    while (length > 0)
        buffer.append(digits[--length]);
}

bool flush(QIODevice* device, QByteArray& buffer)
{
    const bool ok = device->write(buffer) == buffer.size();
    buffer.resize(0);
    return ok;
}

} // namespace

bool TraceHeaderCsvWriter::writeRows(QIODevice* device, const QVector<TarvelSEG::SegyTraceHeader*>& records,
                                     const QVector<int>& rows, const QList<int>& columns)
{
    QByteArray buffer;
    buffer.reserve(flushThreshold + 4096);
    for (int row : rows) {
        const TarvelSEG::SegyTraceHeader* header = row >= 0 && row < records.size() ? records.at(row) : nullptr;
        for (int column : columns) {
            // The model's own reading keeps every cell identical to what the table shows.
            const QVariant value = SegyTraceHeaderTableModel::fieldValue(header, column, Qt::DisplayRole);
            if (value.userType() == QMetaType::Int)
                appendInt(buffer, value.toInt());
            else
                buffer.append(value.toString().toLatin1());
            buffer.append(';');
        }
        buffer.append("\r\n", 2);
        if (buffer.size() >= flushThreshold && !flush(device, buffer))
            return false;
    }
    return buffer.isEmpty() || flush(device, buffer);
}
