#pragma once

#include <QByteArray>

#include <cstdio>

// One request of the program, served over a pair of streams (see evaluatorprotocol.h): reads the
// expression, compiles it under the data limit, then reads each trace's values, evaluates and
// streams the results back as it goes, never holding more than a block of traces.
class EvaluationSession
{
public:
    // What the process exits with.
    enum ExitCode { Served = 0, BadInput = 2, OutputFailed = 3 };

    EvaluationSession(std::FILE* input, std::FILE* output);

    [[nodiscard]] ExitCode run();

private:
    bool readExact(void* data, size_t bytes);
    bool writeFrames();

    std::FILE* m_input;
    std::FILE* m_output;
    QByteArray m_outgoing;
};
