/*
 * Turns the platform's file-open events into openFileRequested signals, then lets QApplication
 * handle each event as usual.
 */
#include "filedravikapp.h"

#include <QFileOpenEvent>

FileDravikApp::FileDravikApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool FileDravikApp::event(QEvent* e)
{
    if (e->type() == QEvent::FileOpen)
        emit openFileRequested(static_cast<QFileOpenEvent*>(e)->file());
    return QApplication::event(e);
}
