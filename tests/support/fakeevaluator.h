#pragma once

// Stand-ins for the evaluator program: the column edit's handling of evaluators that are missing,
// crash, fail or send malformed output.

#include <QByteArray>
#include <QString>

// Points ORLITH_EVALUATOR at `program` while it lives.
class EvaluatorOverride
{
public:
    explicit EvaluatorOverride(const QString& program);
    ~EvaluatorOverride();
    EvaluatorOverride(const EvaluatorOverride&) = delete;
    EvaluatorOverride& operator=(const EvaluatorOverride&) = delete;

private:
    QByteArray m_previous;
};

// A /bin/sh script in place of the evaluator program while it lives.
class FakeEvaluator
{
public:
    // Writes `body` as the script at `path` (qFatal when it cannot).
    FakeEvaluator(const QString& path, const QString& body);

    // A frame header as the evaluator writes it (type and payload size, 32-bit little-endian),
    // spelled for the script's printf.
    [[nodiscard]] static QString frameHeader(int type, int payloadBytes);
    // The double 1.0, spelled the same way.
    [[nodiscard]] static QString one();

private:
    static QString writeScript(const QString& path, const QString& body);

    EvaluatorOverride m_override;
};
