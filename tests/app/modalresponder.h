#pragma once

// Answers the modal dialogs a test sets off, as a user would.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

// Message boxes get the next of `answers`, or Yes (else Ok) once they run out, and their titles
// and texts are kept; a save dialog gets `fileName` typed in, or is cancelled without one.
class ModalResponder : public QObject
{
public:
    explicit ModalResponder(const QString& fileName = QString(),
                            const QList<QMessageBox::StandardButton>& answers = {})
        : fileName(fileName)
        , answers(answers)
    {
        connect(&timer, &QTimer::timeout, this, &ModalResponder::respond);
        timer.start(20);
    }

    QString fileName;
    QList<QMessageBox::StandardButton> answers;
    QStringList titles;
    QStringList messages;

private:
    void respond()
    {
        // Acting later lets this slot return first: a dialog opened by the action runs its own
        // event loop, and a timer is not delivered again while its slot is still running.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != handled) {
            handled = modal;
            QPointer<QWidget> target(modal);
            QMetaObject::invokeMethod(
                this, [this, target]() { if (target) act(target); }, Qt::QueuedConnection);
        }
    }

    void act(QWidget* modal)
    {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            titles << box->windowTitle();
            messages << box->text();
            QAbstractButton* button = nullptr;
            if (!answers.isEmpty())
                button = box->button(answers.takeFirst());
            else
                button = box->button(QMessageBox::Yes);
            if (button)
                button->click();
            else
                box->done(QMessageBox::Ok);
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (fileName.isEmpty()) {
                dialog->reject();
            } else {
                // Typed as a user would: selectFile() leaves a focused name field alone.
                dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(fileName);
                static_cast<QDialog*>(dialog)->accept();
            }
        }
    }

    QTimer timer;
    QPointer<QWidget> handled;
};
