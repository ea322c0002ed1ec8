#pragma once

// Trace headers in memory, trace sequence numbers 1, 2, 3 ...: a column edit without a file.
// Header only, so that test programs built without sanitizers can use it too.

#include "segyheaders.h"

#include <QVector>

struct TraceRecords {
    explicit TraceRecords(int count)
        : headers(count)
    {
        for (int i = 0; i < count; ++i) {
            headers[i].TR_NO = i + 1;
            pointers << &headers[i];
        }
    }

    QVector<TarvelSEG::SegyTraceHeader> headers;
    QVector<TarvelSEG::SegyTraceHeader*> pointers;
};
