#pragma once

#include "evaluatorprotocol.h"
#include "segyheaders.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <vector>

class ChildProcess;

// The values an expression gives one trace-header column, one per trace in file order, computed
// by the evaluator program (orlith-evaluate) in a process of its own: the user's code can use as
// much time and memory as it likes there without freezing or endangering the program, and the
// user can stop it. The values are all computed, and checked against what the field holds, before
// anything is written: an edit either lands whole or not at all.
//
// The child is told the expression; it compiles it and names the fields the expression reads;
// only those fields' values (as the table shows them) go to it, and one result per trace comes
// back. Everything that comes back is checked (count, size, framing) before values() is filled.
// The records must stay as they are until finished().
class ExpressionColumnEdit : public QObject
{
    Q_OBJECT

public:
    enum class Status {
        Running,           // start() was called and finished() has not come yet (or start() not called)
        Computed,          // values() holds one storable value per trace
        NotCompiled,       // errorText() holds the parser's errors, or says the compile needed too much memory
        Stopped,           // the evaluation for refusedTrace() was stopped; errorText() says why (memory)
        ValueRefused,      // refusedTrace() gave refusedValue(), which the field cannot hold
        EvaluatorFailed,   // the evaluator crashed, was killed, exited with an error, sent malformed
                           // output, or could not be started; errorText() says how it ended
        Cancelled,         // cancel() ended the evaluator
    };

    // Each trace sees its own displayed field values under their mnemonics (any case) and its
    // file-order index as ROWIDX; see storableValue for how results become integers.
    ExpressionColumnEdit(const QString& text, int targetColumn,
                         const QVector<TarvelSEG::SegyTraceHeader*>& records, QObject* parent = nullptr);
    // Kills a child still running.
    ~ExpressionColumnEdit() override;

    // Starts the evaluator and returns at once; finished() follows exactly once, from the event
    // loop (also when the evaluator cannot be started).
    void start();
    // Ends the evaluator at once (SIGKILL); the status becomes Cancelled and finished() follows.
    // Does nothing once finished.
    void cancel();

    [[nodiscard]] int traceCount() const;
    // Results received so far.
    [[nodiscard]] int tracesDone() const;

    [[nodiscard]] Status status() const;
    [[nodiscard]] const QVector<int>& values() const;
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] int refusedTrace() const;
    [[nodiscard]] double refusedValue() const;

    // The evaluator program: ORLITH_EVALUATOR when set, else the one for the running program.
    [[nodiscard]] static QString evaluatorProgram();
    // The evaluator program of a program in `programFolder`: orlith-evaluate beside it, as built,
    // else where an installation puts it (relative to `programFolder`, or an absolute folder fixed
    // when the build was configured); that one when neither is there.
    [[nodiscard]] static QString evaluatorProgramFor(const QString& programFolder);

    // The integer that goes into `column` for `result`: the nearest integer when the result lies
    // within 8 units in the last place of it (a rounding error), otherwise the result truncated
    // toward zero. False for NaN, infinity, an integer outside the 32-bit range, or a value the
    // field cannot store.
    [[nodiscard]] static bool storableValue(double result, int column, int* value);

signals:
    void progressed(int tracesDone);
    void finished();

private:
    // How far the evaluator has answered.
    enum class Phase { AwaitingFields, Evaluating, Answered };

    void sendInputs();
    void readReplies();
    // False when the frame does not fit what has come before.
    bool handleFrame(EvaluatorProtocol::FrameType type, const QByteArray& payload);
    bool takeResults(const QByteArray& payload);
    void onProcessFinished(int exitCodeOrSignal, bool crashed);
    void fail(const QString& text);
    // Sets the final status, ends the evaluator if it still runs, and sends finished() from the event loop.
    void conclude(Status status);
    void stopProcess();

    QString m_text;
    int m_targetColumn = 0;
    QVector<TarvelSEG::SegyTraceHeader*> m_records;
    ChildProcess* m_process = nullptr;
    EvaluatorProtocol::FrameReader m_replies;
    Phase m_phase = Phase::AwaitingFields;
    // What the evaluator's last frame says, taken once it has exited cleanly.
    Status m_answer = Status::Running;
    QVector<int> m_fields;
    // The values of the traces being sent, one block at a time.
    std::vector<double> m_inputs;
    int m_tracesSent = 0;
    // One value per trace, the first m_resultCount of them received so far.
    QVector<int> m_received;
    int m_resultCount = 0;

    Status m_status = Status::Running;
    QVector<int> m_values;
    QString m_errorText;
    int m_refusedTrace = -1;
    double m_refusedValue = 0.0;
};
