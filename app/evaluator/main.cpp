// orlith-evaluate: compiles and evaluates one expression for the program, in a process of its own
// that the system bounds and the user can stop. It reads its request on standard input and
// answers on standard output (see evaluatorprotocol.h); it is not meant to be run by hand.

#include "evaluationsession.h"

#include <QtGlobal>

#include <cstdio>

#ifdef Q_OS_LINUX
#include <csignal>

#include <sys/prctl.h>
#endif

int main()
{
#ifdef Q_OS_LINUX
    // An expression that never ends must not outlive a program that was killed or crashed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    // Large buffers of our own (given none, the C library picks its small default whatever the size
    // asked): the values and results of a million traces pass through them.
    static char inputBuffer[1 << 20];
    static char outputBuffer[1 << 20];
    std::setvbuf(stdin, inputBuffer, _IOFBF, sizeof inputBuffer);
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    EvaluationSession session(stdin, stdout);
    const EvaluationSession::ExitCode code = session.run();
    if (code != EvaluationSession::Served)
        std::fprintf(stderr, "orlith-evaluate: %s\n",
                     code == EvaluationSession::BadInput ? "malformed or short input" : "cannot write the results");
    return code;
}
