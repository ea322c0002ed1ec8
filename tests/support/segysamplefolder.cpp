/*
 * Finds the folder of SEG-Y sample files, from ORLITH_SAMPLES_DIR or the folder the build was
 * configured with, and tells tests whether it exists and whether CI is set.
 */
#include "segysamplefolder.h"

#include <QDir>

#include <cstdio>

QString SegySampleFolder::path()
{
    const QString given = qEnvironmentVariable("ORLITH_SAMPLES_DIR");
    // An empty variable counts as unset; cleanPath normalises both sources alike.
    return QDir::cleanPath(given.isEmpty() ? QStringLiteral(ORLITH_SAMPLES_DIR) : given);
}

QString SegySampleFolder::filePath(const QString& relative)
{
    return QDir(path()).filePath(relative);
}

bool SegySampleFolder::present()
{
    const bool here = QFileInfo(path()).isDir();
    static bool told = false;
    if (!here && !told) {
        told = true;
        std::fprintf(stderr, "SEG-Y sample files not found in %s: set ORLITH_SAMPLES_DIR to their folder.\n",
                     qPrintable(QDir::toNativeSeparators(path())));
    }
    return here;
}

bool SegySampleFolder::skipsAreFailures()
{
    return !qEnvironmentVariableIsEmpty("CI");
}
