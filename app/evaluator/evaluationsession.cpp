#include "evaluationsession.h"

#include "datalimit.h"
#include "evaluatorprotocol.h"
#include "expressionevaluator.h"

#include <algorithm>
#include <chrono>
#include <memory>

using namespace EvaluatorProtocol;

namespace {

// Traces whose values are read at once: large reads, a small buffer.
constexpr int tracesPerBlock = 4096;
// Results go back at least this often while traces are slow, so that the program can show progress.
constexpr auto resultInterval = std::chrono::milliseconds(100);
// The clock is read after every slow trace, and after up to this many fast ones.
constexpr int maxTracesBetweenClockReads = 1024;

} // namespace

EvaluationSession::EvaluationSession(std::FILE* input, std::FILE* output)
    : m_input(input)
    , m_output(output)
{
}

EvaluationSession::ExitCode EvaluationSession::run()
{
    char header[frameHeaderBytes];
    FrameType type;
    int payloadBytes = 0;
    if (!readExact(header, sizeof header) || !readFrameHeader(header, Receiver::Evaluator, &type, &payloadBytes))
        return BadInput;
    QByteArray payload(payloadBytes, Qt::Uninitialized);
    Request request;
    if (!readExact(payload.data(), size_t(payloadBytes)) || !decodeRequest(payload, &request))
        return BadInput;
    payload.clear();

    // Everything the inputs need is allocated before the limit is taken, and left unfilled: the
    // values buffer is sized for every field, of which an expression reads few, and pages never
    // written are never brought in.
    ExpressionEvaluator evaluator;
    const std::unique_ptr<double[]> values(new double[size_t(tracesPerBlock) * size_t(request.names.size() + 1)]);
    const std::unique_ptr<double[]> results(new double[size_t(maxResultsPerFrame)]);
    m_outgoing.reserve(maxResultsPerFrame * int(sizeof(double)) + maxMessageBytes + 64);
    limitDataSize(ExpressionEvaluator::memoryAllowance);

    evaluator.setExpression(request.text, request.names);
    if (!evaluator.isValid()) {
        appendNotCompiled(&m_outgoing, evaluator.errorText());
        return writeFrames() ? Served : OutputFailed;
    }
    const QVector<int> used = evaluator.usedVariables();
    appendFields(&m_outgoing, used);
    if (!writeFrames())
        return OutputFailed;

    const int fieldCount = used.size();
    int pending = 0;
    auto lastSent = std::chrono::steady_clock::now();
    auto lastClockRead = lastSent;
    int tracesBetweenClockReads = 1;
    int tracesToClockRead = 1;
    for (int blockStart = 0; blockStart < request.traceCount; blockStart += tracesPerBlock) {
        const int blockTraces = std::min(tracesPerBlock, request.traceCount - blockStart);
        if (!readExact(values.get(), size_t(blockTraces) * size_t(fieldCount) * sizeof(double)))
            return BadInput;
        const double* traceValues = values.get();
        for (int trace = blockStart; trace < blockStart + blockTraces; ++trace) {
            for (int i = 0; i < fieldCount; ++i)
                evaluator.setValue(used.at(i), traceValues[i]);
            traceValues += fieldCount;
            evaluator.setRowIndex(trace);
            const double result = evaluator.evaluate({});
            if (evaluator.evaluationStopped()) {
                appendResults(&m_outgoing, results.get(), pending);
                appendStopped(&m_outgoing, trace, evaluator.errorText());
                return writeFrames() ? Served : OutputFailed;
            }
            results[size_t(pending++)] = result;
            bool due = pending == maxResultsPerFrame;
            if (--tracesToClockRead == 0) {
                const auto now = std::chrono::steady_clock::now();
                // A clock read costs as much as a simple trace: fast traces read it less and less often.
                const bool fast = now - lastClockRead < std::chrono::milliseconds(1);
                tracesBetweenClockReads = fast ? std::min(2 * tracesBetweenClockReads, maxTracesBetweenClockReads) : 1;
                tracesToClockRead = tracesBetweenClockReads;
                lastClockRead = now;
                due = due || now - lastSent >= resultInterval;
            }
            if (due) {
                appendResults(&m_outgoing, results.get(), pending);
                pending = 0;
                lastSent = lastClockRead;
                if (!writeFrames())
                    return OutputFailed;
            }
        }
    }
    if (pending > 0)
        appendResults(&m_outgoing, results.get(), pending);
    appendEnd(&m_outgoing);
    return writeFrames() ? Served : OutputFailed;
}

bool EvaluationSession::readExact(void* data, size_t bytes)
{
    return bytes == 0 || std::fread(data, 1, bytes, m_input) == bytes;
}

bool EvaluationSession::writeFrames()
{
    const size_t bytes = size_t(m_outgoing.size());
    const bool written = std::fwrite(m_outgoing.constData(), 1, bytes, m_output) == bytes && std::fflush(m_output) == 0;
    m_outgoing.resize(0); // keeps the reserved capacity
    return written;
}
