#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstddef>
#include <vector>

// The private format between the program and its evaluator program (orlith-evaluate), over the
// evaluator's standard input and output. Both ends run on the same machine: numbers go in its own
// byte order.
//
// The program sends one Request frame, the evaluator compiles and answers with NotCompiled (and
// ends) or with Fields, the slots the expression reads. The program then sends, per trace in
// order, the values of those slots as doubles, with no framing (the count is known to both); the
// evaluator answers with Results frames as it goes and ends with End, or with Stopped for the
// trace it could not evaluate.
//
// Every frame is a type and a payload size (two 32-bit numbers), then the payload.
namespace EvaluatorProtocol {

enum class FrameType : quint32 {
    Request = 0x4f524c31,   // magic and version in one: "ORL1" as a number
    Fields = 1,             // the slots read, ascending, as 32-bit numbers
    NotCompiled = 2,        // the error text, UTF-8
    Results = 3,            // doubles, one per trace, continuing where the last frame ended
    Stopped = 4,            // the trace (32 bits), then the reason, UTF-8
    End = 5,                // nothing: every trace has its result
};

constexpr int frameHeaderBytes = 8;
// Limits on what either end accepts: anything larger is malformed.
constexpr int maxRequestBytes = 64 << 20;
constexpr int maxNames = 1024;
constexpr int maxMessageBytes = 64 << 10;
constexpr int maxResultsPerFrame = 1 << 16;

struct Request {
    QStringList names;   // slot i is names[i]
    QString text;
    int traceCount = 0;
};

// The end a frame arrives at: the evaluator gets only Request, the program every other type.
enum class Receiver { Program, Evaluator };

// The frame header at `data` (frameHeaderBytes long): false for a type this end does not know or
// never gets, or a payload larger than that type allows, so that such a payload is never waited for.
[[nodiscard]] bool readFrameHeader(const char* data, Receiver receiver, FrameType* type, int* payloadBytes);

[[nodiscard]] QByteArray encodeRequest(const Request& request);
[[nodiscard]] bool decodeRequest(const QByteArray& payload, Request* request);

void appendFields(QByteArray* out, const QVector<int>& fields);
// False unless ascending slots below slotCount.
[[nodiscard]] bool decodeFields(const QByteArray& payload, int slotCount, QVector<int>* fields);

// NotCompiled, or Stopped for `trace`; a text longer than a frame allows is cut.
void appendNotCompiled(QByteArray* out, const QString& text);
void appendStopped(QByteArray* out, int trace, const QString& text);
[[nodiscard]] bool decodeStopped(const QByteArray& payload, int* trace, QString* text);

void appendResults(QByteArray* out, const double* results, int count);
void appendEnd(QByteArray* out);

// Splits what arrives from the evaluator into frames, in one buffer that keeps its size.
class FrameReader
{
public:
    enum class Next { Frame, Incomplete, Malformed };

    void append(const char* data, std::size_t size);
    // The next whole frame; its payload is a view of the buffer, valid until the next append().
    // Malformed stays so.
    Next next(FrameType* type, QByteArray* payload);
    // Bytes received and not yet returned as a frame.
    [[nodiscard]] std::size_t pendingBytes() const;

private:
    std::vector<char> m_buffer;
    std::size_t m_offset = 0;
    bool m_malformed = false;
};

} // namespace EvaluatorProtocol
