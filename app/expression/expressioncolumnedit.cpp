#include "expressioncolumnedit.h"

#include "childprocess.h"
#include "segyfieldtables.h"
#include "segytraceheadertablemodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <signal.h>
#include <string.h>

using namespace EvaluatorProtocol;

namespace {

// The program's queue of inputs for the evaluator is topped up to this, not filled at once: the
// values of a million traces need not all sit in memory twice. The socket's own buffer keeps the
// evaluator fed between top-ups, so a small queue does, whose pages stay the same few.
constexpr qint64 inputsQueued = 256 << 10;
// Encoded a block at a time into a buffer that stays in the cache.
constexpr int inputBytesPerWrite = 64 << 10;
// Read from the evaluator at one go into the frame reader.
constexpr std::size_t replyBytesPerRead = 64 << 10;

// A result this many representable doubles or fewer from an integer is that integer: a few
// roundings, such as ROWIDX * 0.7 / 0.7 or the optimiser turning x / 0.1 * 0.3 into
// x * 2.9999999999999996, land just beside it, and truncation would then lose one.
constexpr quint64 integerToleranceUlps = 8;

// How many representable doubles lie between two finite numbers of the same sign.
quint64 ulpsApart(double a, double b)
{
    // The bit patterns of non-negative doubles count up in order.
    const double magnitudes[2] = {std::abs(a), std::abs(b)};
    quint64 bits[2];
    std::memcpy(bits, magnitudes, sizeof bits);
    return bits[0] > bits[1] ? bits[0] - bits[1] : bits[1] - bits[0];
}

// The integer a finite result stands for: the nearest one when the result is a rounding error
// away from it, otherwise the result truncated toward zero.
double intendedInteger(double result)
{
    // Rounding keeps the sign, so the two are never of opposite signs.
    const double nearest = std::round(result);
    return ulpsApart(result, nearest) <= integerToleranceUlps ? nearest : std::trunc(result);
}

QString signalName(int number)
{
    const char* name = strsignal(number);
    return name ? QString::fromLocal8Bit(name) : QStringLiteral("unknown");
}

} // namespace

ExpressionColumnEdit::ExpressionColumnEdit(const QString& text, int targetColumn,
                                           const QVector<TarvelSEG::SegyTraceHeader*>& records, QObject* parent)
    : QObject(parent)
    , m_text(text)
    , m_targetColumn(targetColumn)
    , m_records(records)
{
}

ExpressionColumnEdit::~ExpressionColumnEdit()
{
    stopProcess();
}

QString ExpressionColumnEdit::evaluatorProgram()
{
    const QString chosen = qEnvironmentVariable("ORLITH_EVALUATOR");
    if (!chosen.isEmpty())
        return chosen;
    return evaluatorProgramFor(QCoreApplication::applicationDirPath());
}

QString ExpressionColumnEdit::evaluatorProgramFor(const QString& programFolder)
{
    const QString name = QStringLiteral("orlith-evaluate");
    const QDir folder(programFolder);
    const QString beside = folder.filePath(name);
    if (QFileInfo(beside).isFile())
        return beside;
    return QDir::cleanPath(folder.filePath(QStringLiteral(ORLITH_INSTALLED_EVALUATOR_DIR "/") + name));
}

void ExpressionColumnEdit::start()
{
    if (m_process || m_status != Status::Running)
        return;
    const QString program = evaluatorProgram();
    if (!QFileInfo(program).isFile()) {
        fail(tr("The evaluator program was not found at %1.").arg(QDir::toNativeSeparators(program)));
        return;
    }
    m_process = new ChildProcess(this);
    connect(m_process, &ChildProcess::readyRead, this, &ExpressionColumnEdit::readReplies);
    connect(m_process, &ChildProcess::bytesWritten, this, &ExpressionColumnEdit::sendInputs);
    connect(m_process, &ChildProcess::finished, this, &ExpressionColumnEdit::onProcessFinished);
    QString error;
    if (!m_process->start(program, &error)) {
        fail(tr("The evaluator %1 could not be started: %2").arg(QDir::toNativeSeparators(program), error));
        return;
    }
    Request request;
    request.names = TarvelSEG::segyTraceHeaderTrMnemonics;
    request.text = m_text;
    request.traceCount = m_records.size();
    const QByteArray frame = encodeRequest(request);
    m_process->write(frame.constData(), std::size_t(frame.size()));
    // Made while the evaluator starts up, rather than page by page while the results come.
    m_received.resize(m_records.size());
}

void ExpressionColumnEdit::cancel()
{
    if (m_status != Status::Running)
        return;
    conclude(Status::Cancelled);
}

void ExpressionColumnEdit::sendInputs()
{
    if (m_phase != Phase::Evaluating || m_tracesSent == m_records.size())
        return;
    const int fieldCount = m_fields.size();
    const int tracesPerWrite = std::max(1, inputBytesPerWrite / int(sizeof(double)) / std::max(1, fieldCount));
    // A child that has stopped reading is not sent the rest; its end is reported when it comes.
    while (m_tracesSent < m_records.size() && m_process->isWritable() && m_process->bytesToWrite() < inputsQueued) {
        const int traces = std::min(tracesPerWrite, m_records.size() - m_tracesSent);
        m_inputs.resize(size_t(traces) * size_t(fieldCount));
        double* value = m_inputs.data();
        for (int row = m_tracesSent; row < m_tracesSent + traces; ++row) {
            const TarvelSEG::SegyTraceHeader* record = m_records.at(row);
            for (const int column : qAsConst(m_fields))
                *value++ = SegyTraceHeaderTableModel::fieldNumber(record, column);
        }
        m_process->write(reinterpret_cast<const char*>(m_inputs.data()), m_inputs.size() * sizeof(double));
        m_tracesSent += traces;
    }
    if (m_tracesSent == m_records.size())
        m_process->closeWriteChannel();
}

void ExpressionColumnEdit::readReplies()
{
    if (m_status != Status::Running)
        return;
    char bytes[replyBytesPerRead];
    while (const std::size_t got = m_process->read(bytes, sizeof bytes))
        m_replies.append(bytes, got);
    FrameType type;
    QByteArray payload;
    for (;;) {
        const FrameReader::Next next = m_replies.next(&type, &payload);
        if (next == FrameReader::Next::Incomplete)
            return;
        if (next == FrameReader::Next::Malformed || !handleFrame(type, payload)) {
            fail(tr("The evaluator sent malformed or short output."));
            return;
        }
        if (m_status != Status::Running)
            return;
    }
}

bool ExpressionColumnEdit::handleFrame(FrameType type, const QByteArray& payload)
{
    switch (m_phase) {
    case Phase::AwaitingFields:
        if (type == FrameType::NotCompiled) {
            m_errorText = QString::fromUtf8(payload);
            m_answer = Status::NotCompiled;
            m_phase = Phase::Answered;
            return true;
        }
        if (type != FrameType::Fields || !decodeFields(payload, TarvelSEG::segyTraceHeaderTrMnemonics.size(), &m_fields))
            return false;
        m_phase = Phase::Evaluating;
        // Nothing to send when the expression reads no field: ROWIDX is the trace's index.
        if (m_fields.isEmpty()) {
            m_tracesSent = m_records.size();
            m_process->closeWriteChannel();
        }
        sendInputs();
        return true;
    case Phase::Evaluating:
        if (type == FrameType::Results)
            return takeResults(payload);
        if (type == FrameType::Stopped) {
            int trace = -1;
            if (!decodeStopped(payload, &trace, &m_errorText) || trace != m_resultCount || trace >= m_records.size())
                return false;
            m_refusedTrace = trace;
            m_answer = Status::Stopped;
            m_phase = Phase::Answered;
            return true;
        }
        if (type != FrameType::End || m_resultCount != m_records.size())
            return false;
        m_answer = Status::Computed;
        m_phase = Phase::Answered;
        return true;
    case Phase::Answered:
        break;
    }
    return false;
}

bool ExpressionColumnEdit::takeResults(const QByteArray& payload)
{
    const int count = payload.size() / int(sizeof(double));
    // Only traces whose values have been sent can have results.
    if (count > m_tracesSent - m_resultCount)
        return false;
    const char* data = payload.constData();
    int* values = m_received.data();
    for (int i = 0; i < count; ++i) {
        double result;
        std::memcpy(&result, data + i * sizeof(double), sizeof result);
        int value = 0;
        if (!storableValue(result, m_targetColumn, &value)) {
            // Whatever the later traces give, this edit is refused: the evaluator need not go on.
            m_refusedTrace = m_resultCount;
            m_refusedValue = result;
            conclude(Status::ValueRefused);
            return true;
        }
        values[m_resultCount++] = value;
    }
    emit progressed(m_resultCount);
    return true;
}

void ExpressionColumnEdit::onProcessFinished(int exitCodeOrSignal, bool crashed)
{
    if (m_status != Status::Running)
        return;
    // What it wrote last, should the pipe still hold some.
    readReplies();
    if (m_status != Status::Running)
        return;
    if (crashed) {
        if (exitCodeOrSignal == SIGKILL)
            fail(tr("The evaluator was killed (signal %1), perhaps by the system for lack of memory.").arg(exitCodeOrSignal));
        else
            fail(tr("The evaluator crashed with signal %1 (%2).").arg(exitCodeOrSignal).arg(signalName(exitCodeOrSignal)));
    } else if (exitCodeOrSignal != 0) {
        fail(tr("The evaluator exited with code %1.").arg(exitCodeOrSignal));
    } else if (m_phase != Phase::Answered || m_replies.pendingBytes() > 0) {
        fail(tr("The evaluator sent malformed or short output."));
    } else {
        if (m_answer == Status::Computed)
            m_values = m_received;
        conclude(m_answer);
    }
}

void ExpressionColumnEdit::fail(const QString& text)
{
    m_errorText = text;
    conclude(Status::EvaluatorFailed);
}

void ExpressionColumnEdit::conclude(Status status)
{
    if (status != Status::Computed)
        m_values.clear();
    if (status == Status::EvaluatorFailed || status == Status::Cancelled)
        m_refusedTrace = -1;
    m_status = status;
    stopProcess();
    m_received = QVector<int>();
    m_resultCount = 0;
    QMetaObject::invokeMethod(this, &ExpressionColumnEdit::finished, Qt::QueuedConnection);
}

void ExpressionColumnEdit::stopProcess()
{
    if (!m_process)
        return;
    m_process->disconnect(this);
    m_process->kill();
}

int ExpressionColumnEdit::traceCount() const
{
    return m_records.size();
}

int ExpressionColumnEdit::tracesDone() const
{
    return m_status == Status::Computed ? m_values.size() : m_resultCount;
}

bool ExpressionColumnEdit::storableValue(double result, int column, int* value)
{
    if (!std::isfinite(result))
        return false;
    const double integer = intendedInteger(result);
    if (integer < double(std::numeric_limits<qint32>::min()) || integer > double(std::numeric_limits<qint32>::max()))
        return false;
    const int number = int(integer);
    if (!SegyTraceHeaderTableModel::acceptsInteger(column, number))
        return false;
    *value = number;
    return true;
}

ExpressionColumnEdit::Status ExpressionColumnEdit::status() const
{
    return m_status;
}

const QVector<int>& ExpressionColumnEdit::values() const
{
    return m_values;
}

QString ExpressionColumnEdit::errorText() const
{
    return m_errorText;
}

int ExpressionColumnEdit::refusedTrace() const
{
    return m_refusedTrace;
}

double ExpressionColumnEdit::refusedValue() const
{
    return m_refusedValue;
}
