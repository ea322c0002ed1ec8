#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <vector>

#include <sys/types.h>

class QSocketNotifier;
class QTimer;

// A program run as a child process, its standard input and output connected to this process, its
// errors discarded; everything asynchronous, driven by the event loop.
//
// Started with posix_spawn rather than QProcess's fork: a fork write-protects every page of this
// process, and the program, holding a million trace headers, then takes a page fault on each page
// it writes afterwards (a tenth of a second when an edit writes every header). The standard
// streams are local sockets, so a write to a child that has gone fails instead of raising SIGPIPE.
// POSIX only.
class ChildProcess : public QObject
{
    Q_OBJECT

public:
    explicit ChildProcess(QObject* parent = nullptr);
    // Kills a child still running.
    ~ChildProcess() override;

    // Starts `program` with no arguments and no shell; false with `error` set when it cannot.
    bool start(const QString& program, QString* error);

    // Queues `size` bytes at `data` for the child's standard input, written as the child takes it.
    void write(const char* data, std::size_t size);
    [[nodiscard]] qint64 bytesToWrite() const;
    // False once the child's input is closed, or the child stopped reading it: writes go nowhere.
    [[nodiscard]] bool isWritable() const;
    // Ends the child's input once everything queued is written.
    void closeWriteChannel();
    // Moves up to `maxSize` bytes of what the child has written and was not read yet to `data`;
    // how many.
    std::size_t read(char* data, std::size_t maxSize);

    // Ends the child at once (SIGKILL) and waits the moment the system takes to end it; no signal
    // follows.
    void kill();

signals:
    void readyRead();
    // Some of the queued input was written.
    void bytesWritten();
    // The child ended, after everything it wrote was read: its exit code, or the signal that ended it.
    void finished(int exitCodeOrSignal, bool crashed);

private:
    void writeQueued();
    void readAvailable();
    // Reads up to about `limit` bytes of what is there; `ended` when the output has ended or failed.
    qint64 readOutput(qint64 limit, bool* ended);
    void checkExited();
    void closeInput();
    void closeOutput();
    void reaped(int status);

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    QSocketNotifier* m_inputNotifier = nullptr;
    QSocketNotifier* m_outputNotifier = nullptr;
    QTimer* m_exitPoll = nullptr;
    // Both buffers keep their size while the child runs: megabytes of input and output pass
    // through them a little at a time, and fresh memory for each pass would be faulted in page by
    // page.
    std::vector<char> m_queued;
    std::size_t m_queuedOffset = 0;
    bool m_closeWhenWritten = false;
    std::vector<char> m_received;
    std::size_t m_receivedOffset = 0;
};
