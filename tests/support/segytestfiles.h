#pragma once

// Whole-file reads and writes for tests that compare a file's bytes before and after an operation.

#include <QByteArray>
#include <QString>

class SegyTestFiles
{
public:
    // The bytes of the file from offset on (size bytes, or up to the end when negative); empty when
    // the file cannot be read.
    [[nodiscard]] static QByteArray read(const QString& path, qint64 offset = 0, qint64 size = -1);
    // Replaces the file's content; false unless every byte was written.
    static bool write(const QString& path, const QByteArray& bytes);
};
