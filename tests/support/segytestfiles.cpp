/*
 * Reads a slice of a file and replaces a file's content, each failure giving empty or false.
 */
#include "segytestfiles.h"

#include <QFile>

QByteArray SegyTestFiles::read(const QString& path, qint64 offset, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return QByteArray();
    return size < 0 ? file.readAll() : file.read(size);
}

bool SegyTestFiles::write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // flush pushes QFile's buffer out, so a write error shows here.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
        && file.flush();
}
