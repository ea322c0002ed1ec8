/*
 * These test helpers put a shell script in the evaluator program's place. EvaluatorOverride saves
 * the old ORLITH_EVALUATOR value, points the variable at a given program for its lifetime, and
 * puts the saved value back when destroyed. FakeEvaluator writes and marks the script executable
 * before its override member is built, so the variable only ever names a file that exists.
 * frameHeader and one spell bytes as octal escapes for the script's printf.
 */
#include "fakeevaluator.h"

#include <QFile>

EvaluatorOverride::EvaluatorOverride(const QString& program)
    : m_previous(qgetenv("ORLITH_EVALUATOR"))
{
    qputenv("ORLITH_EVALUATOR", QFile::encodeName(program));
}

EvaluatorOverride::~EvaluatorOverride()
{
    qputenv("ORLITH_EVALUATOR", m_previous);
}

FakeEvaluator::FakeEvaluator(const QString& path, const QString& body)
    : m_override(writeScript(path, body))
{
}

QString FakeEvaluator::writeScript(const QString& path, const QString& body)
{
    QFile script(path);
    // A failed open or write stops the whole test program, so a test can never run against a
    // script that is missing or only partly written.
    if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\n" + body.toUtf8() + '\n') < 0)
        qFatal("cannot write %s", qPrintable(path));
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    return path;
}

QString FakeEvaluator::frameHeader(int type, int payloadBytes)
{
    QString bytes;
    // Each number is emitted as four bytes, low byte first, each as a three-digit octal escape.
    // For example, type 1 with 8 payload bytes gives \001\000\000\000\010\000\000\000.
    for (const quint32 number : {quint32(type), quint32(payloadBytes)}) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes += QStringLiteral("\\%1").arg((number >> shift) & 0xff, 3, 8, QLatin1Char('0'));
    }
    return bytes;
}

QString FakeEvaluator::one()
{
    return QStringLiteral("\\000\\000\\000\\000\\000\\000\\360\\077");
}
