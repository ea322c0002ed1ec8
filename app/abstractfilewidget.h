#ifndef ABSTRACTFILEWIDGET_H
#define ABSTRACTFILEWIDGET_H

#include <QWidget>

class QIODevice;

// Base of a file tab: the main window talks to every tab through this interface.
class AbstractFileWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AbstractFileWidget(QWidget* parent = nullptr);

    virtual void openFile(const QString& fileName);
    virtual void openFile(QIODevice* device, const QString& fileName);

signals:
    // Load percentage: 0 when the trace-header scan starts, 100 when it ends.
    void loadProgress(int percent);
};

#endif // ABSTRACTFILEWIDGET_H
