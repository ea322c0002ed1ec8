#include "childprocess.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// How often the child is looked for when it may have ended: its output's end does not say so
// (it can close its output and go on, or end while another process holds it open).
constexpr int exitPollMilliseconds = 20;
// Read at one go before the event loop gets its turn again; the buffer read into stays this small.
constexpr qint64 bytesPerActivation = 256 << 10;
constexpr std::size_t bytesPerRead = 64 << 10;
// More than the socket's buffers hold: read once the child has ended, this takes everything it wrote.
constexpr qint64 bytesLeftAtExit = 16 << 20;
constexpr int socketBufferBytes = 1 << 20;

void closeDescriptor(int* descriptor)
{
    if (*descriptor >= 0)
        ::close(*descriptor);
    *descriptor = -1;
}

// The notifier may be the one whose signal is being handled: it goes later.
void closeStream(int* descriptor, QSocketNotifier** notifier)
{
    if (*notifier) {
        (*notifier)->setEnabled(false);
        (*notifier)->deleteLater();
        *notifier = nullptr;
    }
    closeDescriptor(descriptor);
}

QString systemError(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// Larger than the default, so that the two processes wait on each other less; the system may grant less.
void enlargeBuffers(int socket)
{
    setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &socketBufferBytes, sizeof socketBufferBytes);
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &socketBufferBytes, sizeof socketBufferBytes);
}

// The child's standard input and output: pair[0] stays here, pair[1] becomes the child's.
bool makeStreamPair(int pair[2])
{
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return false;
    enlargeBuffers(pair[0]);
    enlargeBuffers(pair[1]);
    const int flags = fcntl(pair[0], F_GETFL);
    return flags >= 0 && fcntl(pair[0], F_SETFL, flags | O_NONBLOCK) == 0;
}

// Runs `path` with the given standard input and output, errors to /dev/null, every signal at its
// default and none blocked, whatever this process has set; an errno value when it cannot.
int spawn(const QByteArray& path, int input, int output, pid_t* pid)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    sigset_t defaults;
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    char* arguments[] = {const_cast<char*>(path.constData()), nullptr};
    const int failed = posix_spawn(pid, path.constData(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed;
}

} // namespace

ChildProcess::ChildProcess(QObject* parent)
    : QObject(parent)
{
}

ChildProcess::~ChildProcess()
{
    kill();
}

bool ChildProcess::start(const QString& program, QString* error)
{
    if (m_pid > 0 || m_input >= 0 || m_output >= 0) {
        *error = tr("it was started already");
        return false;
    }
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    pid_t pid = -1;
    int failed = 0;
    if (!makeStreamPair(input) || !makeStreamPair(output))
        failed = errno;
    else
        failed = spawn(QFile::encodeName(program), input[1], output[1], &pid);
    closeDescriptor(&input[1]);
    closeDescriptor(&output[1]);
    if (failed != 0) {
        closeDescriptor(&input[0]);
        closeDescriptor(&output[0]);
        *error = systemError(failed);
        return false;
    }
    m_pid = pid;
    m_input = input[0];
    m_output = output[0];
    m_inputNotifier = new QSocketNotifier(m_input, QSocketNotifier::Write, this);
    m_inputNotifier->setEnabled(false);
    connect(m_inputNotifier, &QSocketNotifier::activated, this, &ChildProcess::writeQueued);
    m_outputNotifier = new QSocketNotifier(m_output, QSocketNotifier::Read, this);
    connect(m_outputNotifier, &QSocketNotifier::activated, this, &ChildProcess::readAvailable);
    m_exitPoll = new QTimer(this);
    connect(m_exitPoll, &QTimer::timeout, this, &ChildProcess::checkExited);
    m_exitPoll->start(exitPollMilliseconds);
    return true;
}

void ChildProcess::write(const char* data, std::size_t size)
{
    if (m_input < 0 || size == 0)
        return;
    // What is written goes, rather than the queue growing while the child reads.
    if (m_queuedOffset > 0 && m_queued.size() + size > m_queued.capacity()) {
        m_queued.erase(m_queued.begin(), m_queued.begin() + std::ptrdiff_t(m_queuedOffset));
        m_queuedOffset = 0;
    }
    m_queued.insert(m_queued.end(), data, data + size);
    // Written from the event loop: bytesWritten() never comes from inside write().
    m_inputNotifier->setEnabled(true);
}

qint64 ChildProcess::bytesToWrite() const
{
    return qint64(m_queued.size() - m_queuedOffset);
}

bool ChildProcess::isWritable() const
{
    return m_input >= 0 && !m_closeWhenWritten;
}

void ChildProcess::closeWriteChannel()
{
    m_closeWhenWritten = true;
    if (bytesToWrite() == 0)
        closeInput();
}

std::size_t ChildProcess::read(char* data, std::size_t maxSize)
{
    const std::size_t count = std::min(maxSize, m_received.size() - m_receivedOffset);
    std::memcpy(data, m_received.data() + m_receivedOffset, count);
    m_receivedOffset += count;
    if (m_receivedOffset == m_received.size()) {
        m_received.clear();
        m_receivedOffset = 0;
    }
    return count;
}

void ChildProcess::kill()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
    }
    if (m_exitPoll)
        m_exitPoll->stop();
    closeInput();
    closeOutput();
}

void ChildProcess::writeQueued()
{
    bool wrote = false;
    while (bytesToWrite() > 0) {
        const ssize_t written = ::send(m_input, m_queued.data() + m_queuedOffset, size_t(bytesToWrite()),
                                       MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0) {
            m_queuedOffset += std::size_t(written);
            wrote = true;
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            // The child no longer reads: what it was sent is of no use; its end is reported by finished().
            closeInput();
            return;
        }
    }
    if (bytesToWrite() == 0) {
        m_queued.clear();
        m_queuedOffset = 0;
        m_inputNotifier->setEnabled(false);
        if (m_closeWhenWritten)
            closeInput();
    }
    if (wrote)
        emit bytesWritten();
}

void ChildProcess::readAvailable()
{
    bool ended = false;
    const qint64 got = readOutput(bytesPerActivation, &ended);
    if (ended) {
        // Nothing more will come; the child has ended or soon will.
        closeOutput();
    }
    if (got > 0)
        emit readyRead();
    if (ended) {
        checkExited();
        // It is ending: look again soon rather than at the next slow poll.
        if (m_pid > 0)
            m_exitPoll->start(1);
    }
}

qint64 ChildProcess::readOutput(qint64 limit, bool* ended)
{
    if (m_receivedOffset > 0) {
        m_received.erase(m_received.begin(), m_received.begin() + std::ptrdiff_t(m_receivedOffset));
        m_receivedOffset = 0;
    }
    qint64 total = 0;
    while (m_output >= 0 && total < limit) {
        // Read straight into the buffer's end.
        const std::size_t used = m_received.size();
        m_received.resize(used + bytesPerRead);
        const ssize_t got = ::read(m_output, m_received.data() + used, bytesPerRead);
        m_received.resize(used + std::size_t(std::max<ssize_t>(got, 0)));
        if (got > 0) {
            total += got;
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            *ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
    }
    return total;
}

void ChildProcess::checkExited()
{
    if (m_pid <= 0)
        return;
    int status = 0;
    const pid_t result = waitpid(m_pid, &status, WNOHANG);
    if (result == m_pid)
        reaped(status);
    else if (result < 0 && errno == ECHILD)
        reaped(-1); // reaped by someone else: how it ended is not known
}

void ChildProcess::reaped(int status)
{
    m_pid = -1;
    m_exitPoll->stop();
    closeInput();
    // Everything the child wrote is in the socket now, unless a process it started holds it open;
    // the socket's buffers bound what is left.
    bool ended = false;
    const qint64 got = readOutput(bytesLeftAtExit, &ended);
    closeOutput();
    if (got > 0)
        emit readyRead();
    if (status == -1)
        emit finished(-1, false);
    else if (WIFSIGNALED(status))
        emit finished(WTERMSIG(status), true);
    else
        emit finished(WEXITSTATUS(status), false);
}

void ChildProcess::closeInput()
{
    closeStream(&m_input, &m_inputNotifier);
    m_queued.clear();
    m_queuedOffset = 0;
}

void ChildProcess::closeOutput()
{
    closeStream(&m_output, &m_outputNotifier);
}
