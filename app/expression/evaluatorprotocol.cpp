/*
 * Encodes and decodes the frames passed between the program and the evaluator process: a header of
 * two 32-bit numbers, the frame type and the payload size, then the payload. The program encodes a
 * request and reads the answers through FrameReader; the evaluator decodes the request and appends
 * Fields, NotCompiled, Stopped, Results and End frames to its outgoing buffer. readFrameHeader
 * bounds each payload size by its type before anything reads the payload, and PayloadCursor then
 * decodes it field by field.
 */
#include "evaluatorprotocol.h"

#include <cstring>
#include <limits>

namespace EvaluatorProtocol {

namespace {

void appendNumber(QByteArray* out, quint32 value)
{
    // Copies the value's bytes in this machine's byte order; the readers take them back with
    // memcpy the same way.
    out->append(reinterpret_cast<const char*>(&value), sizeof value);
}

void appendHeader(QByteArray* out, FrameType type, int payloadBytes)
{
    appendNumber(out, quint32(type));
    appendNumber(out, quint32(payloadBytes));
}

// Reads what `payload` holds in order; every read fails once one has run past the end.
class PayloadCursor
{
public:
    explicit PayloadCursor(const QByteArray& payload)
        : m_payload(payload)
    {
    }

    bool number(quint32* value)
    {
        return bytes(value, sizeof *value);
    }

    bool text(int length, QString* value)
    {
        // The length is checked against what remains, so a length past the end fails before any
        // byte is read.
        if (length < 0 || length > m_payload.size() - m_offset)
            return false;
        *value = QString::fromUtf8(m_payload.constData() + m_offset, length);
        m_offset += length;
        return true;
    }

    // A text preceded by its length.
    bool sizedText(QString* value)
    {
        quint32 length = 0;
        // The length is bounded while still unsigned, so a value above INT_MAX cannot turn
        // negative in the cast to int.
        return number(&length) && length <= quint32(maxRequestBytes) && text(int(length), value);
    }

    [[nodiscard]] int remaining() const
    {
        return m_payload.size() - m_offset;
    }

private:
    bool bytes(void* value, int count)
    {
        // Fails without moving the offset, so a short payload leaves the cursor where it was.
        if (count > remaining())
            return false;
        std::memcpy(value, m_payload.constData() + m_offset, count);
        m_offset += count;
        return true;
    }

    const QByteArray& m_payload;
    int m_offset = 0;
};

void appendSizedText(QByteArray* out, const QByteArray& utf8)
{
    appendNumber(out, quint32(utf8.size()));
    out->append(utf8);
}

// The UTF-8 of `text`, cut to what a message frame holds besides `reserved` bytes.
QByteArray messageBytes(const QString& text, int reserved)
{
    // left() cuts at a byte count: were maxMessageBytes 100 with 4 reserved, at most 96 bytes
    // would remain.
    return text.toUtf8().left(maxMessageBytes - reserved);
}

} // namespace

bool readFrameHeader(const char* data, Receiver receiver, FrameType* type, int* payloadBytes)
{
    quint32 numbers[2];
    std::memcpy(numbers, data, sizeof numbers);
    const quint32 size = numbers[1];
    // Only the program sends a request, and it sends nothing else.
    if ((FrameType(numbers[0]) == FrameType::Request) != (receiver == Receiver::Evaluator))
        return false;
    bool fits = false;
    // A type outside the enumeration matches no case and leaves fits false, so the frame is
    // rejected.
    switch (FrameType(numbers[0])) {
    case FrameType::Request: fits = size <= quint32(maxRequestBytes); break;
    // Field indices take four bytes each and results eight, so a size that is not a whole multiple
    // is rejected.
    case FrameType::Fields: fits = size <= quint32(maxNames) * 4 && size % 4 == 0; break;
    case FrameType::NotCompiled:
    case FrameType::Stopped: fits = size <= quint32(maxMessageBytes); break;
    case FrameType::Results: fits = size <= quint32(maxResultsPerFrame) * 8 && size % 8 == 0; break;
    case FrameType::End: fits = size == 0; break;
    }
    if (!fits)
        return false;
    *type = FrameType(numbers[0]);
    *payloadBytes = int(size);
    return true;
}

QByteArray encodeRequest(const Request& request)
{
    QByteArray payload;
    // Layout: trace count, name count, each name as its length and UTF-8, then the expression text
    // the same way.
    appendNumber(&payload, quint32(request.traceCount));
    appendNumber(&payload, quint32(request.names.size()));
    for (const QString& name : request.names)
        appendSizedText(&payload, name.toUtf8());
    appendSizedText(&payload, request.text.toUtf8());
    QByteArray frame;
    appendHeader(&frame, FrameType::Request, payload.size());
    return frame + payload;
}

bool decodeRequest(const QByteArray& payload, Request* request)
{
    PayloadCursor cursor(payload);
    quint32 traceCount = 0;
    quint32 nameCount = 0;
    if (!cursor.number(&traceCount) || traceCount > quint32(std::numeric_limits<int>::max())
        || !cursor.number(&nameCount) || nameCount > quint32(maxNames))
        return false;
    request->traceCount = int(traceCount);
    request->names.clear();
    for (quint32 i = 0; i < nameCount; ++i) {
        QString name;
        if (!cursor.sizedText(&name))
            return false;
        request->names << name;
    }
    // Bytes left over after the text make the request malformed, as does any name or text longer
    // than maxRequestBytes.
    return cursor.sizedText(&request->text) && cursor.remaining() == 0;
}

void appendFields(QByteArray* out, const QVector<int>& fields)
{
    appendHeader(out, FrameType::Fields, fields.size() * 4);
    for (const int field : fields)
        appendNumber(out, quint32(field));
}

bool decodeFields(const QByteArray& payload, int slotCount, QVector<int>* fields)
{
    PayloadCursor cursor(payload);
    QVector<int> read;
    while (cursor.remaining() > 0) {
        quint32 field = 0;
        // Indices must be below slotCount and strictly increasing: 2 then 5 passes, 5 then 5 or 5
        // then 2 fails; an empty payload gives an empty list.
        if (!cursor.number(&field) || field >= quint32(slotCount) || (!read.isEmpty() && int(field) <= read.last()))
            return false;
        read << int(field);
    }
    *fields = read;
    return true;
}

void appendNotCompiled(QByteArray* out, const QString& text)
{
    const QByteArray utf8 = messageBytes(text, 0);
    appendHeader(out, FrameType::NotCompiled, utf8.size());
    out->append(utf8);
}

void appendStopped(QByteArray* out, int trace, const QString& text)
{
    // Four bytes are reserved for the trace number, so the whole payload stays within
    // maxMessageBytes, as readFrameHeader requires.
    const QByteArray utf8 = messageBytes(text, 4);
    appendHeader(out, FrameType::Stopped, 4 + utf8.size());
    appendNumber(out, quint32(trace));
    out->append(utf8);
}

bool decodeStopped(const QByteArray& payload, int* trace, QString* text)
{
    PayloadCursor cursor(payload);
    quint32 number = 0;
    if (!cursor.number(&number) || number > quint32(std::numeric_limits<int>::max()))
        return false;
    *trace = int(number);
    // Everything after the trace number is the message text.
    return cursor.text(cursor.remaining(), text);
}

void appendResults(QByteArray* out, const double* results, int count)
{
    appendHeader(out, FrameType::Results, count * int(sizeof(double)));
    // The doubles are copied raw, in this machine's representation.
    out->append(reinterpret_cast<const char*>(results), count * int(sizeof(double)));
}

void appendEnd(QByteArray* out)
{
    appendHeader(out, FrameType::End, 0);
}

void FrameReader::append(const char* data, std::size_t size)
{
    // Frames already returned are dropped first, so the buffer holds at most what came at once and
    // a part of a frame, and keeps its size from one append to the next.
    if (m_offset > 0) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + std::ptrdiff_t(m_offset));
        m_offset = 0;
    }
    m_buffer.insert(m_buffer.end(), data, data + size);
}

FrameReader::Next FrameReader::next(FrameType* type, QByteArray* payload)
{
    // Once a header is rejected every later call reports Malformed, since where the next frame
    // starts is unknown.
    if (m_malformed)
        return Next::Malformed;
    if (pendingBytes() < std::size_t(frameHeaderBytes))
        return Next::Incomplete;
    FrameType frameType;
    int payloadBytes = 0;
    if (!readFrameHeader(m_buffer.data() + m_offset, Receiver::Program, &frameType, &payloadBytes)) {
        m_malformed = true;
        return Next::Malformed;
    }
    // A Results header giving 16 bytes waits until frameHeaderBytes plus 16 bytes are pending.
    if (pendingBytes() < std::size_t(frameHeaderBytes) + std::size_t(payloadBytes))
        return Next::Incomplete;
    *type = frameType;
    *payload = QByteArray::fromRawData(m_buffer.data() + m_offset + frameHeaderBytes, payloadBytes);
    // The payload points into m_buffer without a copy, so it holds only until the next append
    // moves or frees the buffered bytes.
    m_offset += std::size_t(frameHeaderBytes) + std::size_t(payloadBytes);
    return Next::Frame;
}

std::size_t FrameReader::pendingBytes() const
{
    return m_buffer.size() - m_offset;
}

} // namespace EvaluatorProtocol
