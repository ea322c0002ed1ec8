#pragma once

// Qt
#include <QIODevice>
#include <QString>

class QFile;

namespace TarvelSEG {

// The one way the reader opens a SEG-Y file by path, at load and at every reopen: only a regular
// file is opened. A named pipe would wait for a writer that may never come and a device file may
// never end, so what the path names is checked on the handle actually opened, which a swap of the
// path between a check and the open cannot get round. A path that names nothing is never created.
class SegyRegularFile
{
public:
    // Opens the file at path into the closed file in the given mode; false, with file closed, when
    // the path does not name an existing regular file or it does not open (and false when file is
    // open already). On Unix the file is opened from a handle, so while it is open its fileName()
    // is empty: a caller that reopens it keeps the path.
    [[nodiscard]] static bool open(QFile& file, const QString& path, QIODevice::OpenMode mode);
};

} // namespace TarvelSEG
