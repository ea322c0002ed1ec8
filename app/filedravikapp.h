#ifndef FILEDRAVIKAPP_H
#define FILEDRAVIKAPP_H

#include <QApplication>

// An application object that passes on the platform's requests to open a file
// (for example a file dropped on the program's icon).
class FileDravikApp : public QApplication
{
    Q_OBJECT

public:
    FileDravikApp(int& argc, char** argv);

signals:
    void openFileRequested(QString filename);

protected:
    bool event(QEvent* e) override;
};

#endif // FILEDRAVIKAPP_H
