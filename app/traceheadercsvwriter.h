#ifndef TRACEHEADERCSVWRITER_H
#define TRACEHEADERCSVWRITER_H

#include "segyheaders.h"

#include <QList>
#include <QVector>

class QIODevice;

// Writes the body of a trace-header CSV export: one line per row, each cell the table's
// display text followed by ";", lines ended by CR LF. Built for a million traces: cells are
// formatted into one reused buffer and written in large blocks.
class TraceHeaderCsvWriter
{
public:
    // rows are indices into records, in output order; columns are field indices 0-92.
    // False when the device did not take every byte.
    [[nodiscard]] static bool writeRows(QIODevice* device, const QVector<TarvelSEG::SegyTraceHeader*>& records,
                                        const QVector<int>& rows, const QList<int>& columns);
};

#endif // TRACEHEADERCSVWRITER_H
