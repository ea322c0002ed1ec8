#pragma once

// Fixture helpers shared by the file-tab tests.

#include "segyfixturewriter.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// The fixture written as `name` in `dir`, replacing an older file of that name; a fixture that
// cannot be written ends the test program, since nothing after it would mean anything.
inline QString writeFixtureFile(const QTemporaryDir& dir, const SegyFixtureWriter& writer, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile::remove(path);
    if (!writer.writeTo(path))
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

// EBCDIC bytes for the few characters the file-tab tests put into textual headers, written out by
// hand so that the tests do not lean on the program's own character table: capital letters,
// digits, '?' and e acute; anything else becomes an EBCDIC space.

inline QByteArray ebcdicText(const QByteArray& latin1)
{
    QByteArray bytes;
    bytes.reserve(latin1.size());
    for (const char c : latin1) {
        const auto u = uchar(c);
        if (u >= 'A' && u <= 'I') bytes += char(0xC1 + (u - 'A'));
        else if (u >= 'J' && u <= 'R') bytes += char(0xD1 + (u - 'J'));
        else if (u >= 'S' && u <= 'Z') bytes += char(0xE2 + (u - 'S'));
        else if (u >= '0' && u <= '9') bytes += char(0xF0 + (u - '0'));
        else if (u == '?') bytes += char(0x6F);
        else if (u == 0xE9) bytes += char(0xCB);
        else bytes += char(0x40);
    }
    return bytes;
}
