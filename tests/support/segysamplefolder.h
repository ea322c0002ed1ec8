#pragma once

// The folder of SEG-Y files written by other software, which the tests read to prove that we read
// what others write.

#include <QString>
#include <QtTest>

class SegySampleFolder
{
public:
    // ORLITH_SAMPLES_DIR from the environment when set, else the folder the build was configured with.
    [[nodiscard]] static QString path();
    [[nodiscard]] static QString filePath(const QString& relative);
    // False when the folder is missing; then prints, once per program, a line naming the folder.
    [[nodiscard]] static bool present();
    // Under CI (the CI variable set) a missing prerequisite must fail the run: a skip passes unseen.
    [[nodiscard]] static bool skipsAreFailures();
};

// Skips the current test, or fails it under CI.
#define ORLITH_SKIP_OR_FAIL_UNDER_CI(message)                                                               \
    do {                                                                                                   \
        if (SegySampleFolder::skipsAreFailures())                                                          \
            QFAIL(message " (CI is set, so this fails instead of skipping)");                              \
        QSKIP(message);                                                                                    \
    } while (false)

// Ends the current test unless the sample folder is there.
#define ORLITH_REQUIRE_SAMPLE_FOLDER()                                                                     \
    do {                                                                                                   \
        if (!SegySampleFolder::present())                                                                  \
            ORLITH_SKIP_OR_FAIL_UNDER_CI("the SEG-Y sample files are missing");                            \
    } while (false)
