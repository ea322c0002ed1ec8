// Applying an expression in the window while it runs: the progress dialog and its Cancel, nothing
// else changing the tab meanwhile, leaving the program during an Apply, and evaluators that fail.

#include "expression/expressioncolumnedit.h"
#include "expressionapplyrun.h"
#include "expressionwindow.h"
#include "fakeevaluator.h"
#include "filetabfixtures.h"
#include "modalresponder.h"
#include "segyfieldtables.h"
#include "segyfilewidget.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>

using namespace TarvelSEG;

namespace {

// Five traces, so a finished Apply over CDP_X yields exactly five values and the progress dialog's
// maximum is checked against this count.
constexpr int traceCount = 5;
// The library refuses a loop whose condition is the constant true.
const QString runaway = QStringLiteral("var i := 0; while (i >= 0) { i += 1 }; i");

// Finds a column by its position in segyTraceHeaderMnemonics; an unknown mnemonic gives -1 from
// indexOf.
int column(const char* mnemonic)
{
    return segyTraceHeaderMnemonics.indexOf(QString::fromLatin1(mnemonic));
}

// Returns the file's bytes, or an empty array if it cannot be opened, so a later comparison with
// saved bytes fails instead of aborting.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Scans every top-level widget and returns the first visible QProgressDialog, or nullptr; tests
// use it both to find the Apply's dialog and to assert that none is left.
QProgressDialog* visibleProgressDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Watches for the Apply's progress dialog, notes when it first shows and hands it to `onShown`
// once, from the event loop, as a user would meet it.
class ProgressWatch : public QObject
{
public:
    // The clock starts here, so shownAfterMs counts from the watch's construction, not from the
    // Apply; the poll keeps running until the watch is destroyed.
    explicit ProgressWatch(std::function<void(QProgressDialog*)> onShown = {})
        : onShown(std::move(onShown))
    {
        sinceStart.start();
        connect(&poll, &QTimer::timeout, this, [this] {
            QProgressDialog* dialog = visibleProgressDialog();
            // Once shownAfterMs is set the lambda returns early, so a dialog that stays up over
            // many 5 ms ticks is recorded and handed on only once.
            if (!dialog || shownAfterMs >= 0)
                return;
            shownAfterMs = int(sinceStart.elapsed());
            // `this->` selects the member: the constructor's parameter of the same name is in
            // scope here but was moved from and is not captured.
            if (this->onShown)
                this->onShown(dialog);
        });
        poll.start(5);
    }

    // Milliseconds from the watch's start to the dialog showing, or -1.
    int shownAfterMs = -1;

private:
    std::function<void(QProgressDialog*)> onShown;
    QElapsedTimer sinceStart;
    // A member timer, so polling ends when the watch leaves scope at the end of the test that made
    // it.
    QTimer poll;
};

} // namespace

// Each test builds its own ApplyWindow over a fixture written freshly into the shared temporary
// directory.
class TestExpressionApply : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole run; fixtures are written into it by name, so a later test using the
    // same name gets a newly written file.
    QTemporaryDir dir;

    // A fresh fixture of five traces: TR_NO 1 to 5, CDP_X 10, 20 ... and trace codes 5 down to 1.
    QString fixture(const QString& name = QStringLiteral("apply.sgy"))
    {
        SegyFixtureWriter writer;
        writer.traceCount = traceCount;
        // `trace` counts from 0: trace 0 gets CDP_X 10 and TR_CODE 5, trace 4 gets CDP_X 50 and
        // TR_CODE 1.
        writer.traceHeader = [](int trace, SegyTraceHeader& header) {
            header.CDP_X = 10 * (trace + 1);
            header.TR_CODE = qint16(traceCount - trace);
        };
        return writeFixtureFile(dir, writer, name);
    }

private slots:
    void initTestCase()
    {
        // Every fixture goes into this directory, so without it each later test would fail for an
        // unrelated reason.
        QVERIFY(dir.isValid());
    }

    // The two rows cover both ways to cancel and both end states: without an earlier edit the tab
    // must end unmodified, with one it must stay modified.
    void runawayApplyIsCancelledAsAUserWould_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("editedBefore");
        QTest::newRow("Cancel button, tab without edits") << false << false;
        QTest::newRow("Escape, tab with an edit") << true << true;
    }

    void runawayApplyIsCancelledAsAUserWould()
    {
        QFETCH(bool, escape);
        QFETCH(bool, editedBefore);
        ApplyWindow w(fixture());
        QVERIFY(activate(&w.window));
        const int target = column("CDP_X");
        if (editedBefore)
            QVERIFY(w.source->setData(w.source->index(0, column("TR_NO")), 4242));
        const QVector<int> numbersBefore = w.values(column("TR_NO"));
        const QVector<int> targetBefore = w.values(target);
        QSignalSpy completed(w.tab, &SEGYFileWidget::editingCompleted);
        PaintCounter paints(w.table->viewport());

        int paintsWithDialog = -1;
        int maximum = -1;
        QWidget* dialogParent = nullptr;
        bool dialogActive = false;
        QElapsedTimer sinceCancel;
        // Runs from the poll inside the Apply; it records the dialog's range and parent, asks the
        // table for a repaint, then waits 200 ms before cancelling so that paints can arrive.
        ProgressWatch watch([&](QProgressDialog* dialog) {
            maximum = dialog->maximum();
            dialogParent = dialog->parentWidget();
            // The window under the dialog still repaints.
            const int before = paints.count;
            w.table->viewport()->update();
            // The dialog as context drops this timer if the dialog is destroyed first, so the
            // captured pointer is not used after that.
            QTimer::singleShot(200, dialog, [&, dialog, before] {
                paintsWithDialog = paints.count - before;
                // The dialog has the keyboard, for its Escape.
                dialogActive = QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); });
                sinceCancel.start();
                if (escape)
                    QTest::keyClick(dialog, Qt::Key_Escape);
                else
                    QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
            });
        });
        // Any message box met during the run is gathered in messages; the run must produce none.
        ModalResponder unexpected;
        w.openEdit(target, runaway);
        // The checks below run after this returns, by which time the watch's callbacks have
        // already fired within it.
        w.applyGuarded();

        QVERIFY2(unexpected.messages.isEmpty(), qPrintable(unexpected.messages.join('\n')));
        QVERIFY(watch.shownAfterMs >= 0);
        QVERIFY(dialogActive);
        // A dialog of the window, kept above it.
        QCOMPARE(dialogParent, static_cast<QWidget*>(&w.window));
        // One progress step per trace: 5.
        QCOMPARE(maximum, traceCount);
        QVERIFY(paintsWithDialog > 0);
        // Cancel must end the Apply within a third of hangMs of the click or key press.
        QVERIFY2(sinceCancel.isValid() && sinceCancel.elapsed() < hangMs / 3, "the Apply did not end on Cancel");
        QVERIFY(!w.tab->isApplyingExpression());
        QVERIFY(!visibleProgressDialog());
        QCOMPARE(w.values(target), targetBefore);
        QCOMPARE(w.values(column("TR_NO")), numbersBefore);
        QCOMPARE(completed.count(), 0);
        QCOMPARE(w.tab->isModified(), editedBefore);
        QCOMPARE(w.action("actionSave")->isEnabled(), editedBefore);
        // The edit is over; the expression waits in the field for the next Edit.
        QVERIFY(!w.edit->isChecked());
        QCOMPARE(w.field->text(), runaway);
        // The keyboard is back with the window, in the table.
        QTRY_VERIFY(w.window.isActiveWindow());
        QTRY_VERIFY(w.table->hasFocus());
    }

    void writtenApplyThatShowedItsDialogLeavesTheTableFocused()
    {
        ApplyWindow w(fixture());
        QVERIFY(activate(&w.window));
        // The evaluator is held back until the dialog has shown.
        const QString release = dir.filePath(QStringLiteral("release"));
        // A release file left by an earlier run would let the script start the real evaluator at
        // once.
        QFile::remove(release);
        // The script loops until the release file exists, then execs the real evaluator, so the
        // Apply cannot end before the dialog shows and the callback creates that file.
        const FakeEvaluator held(dir.filePath(QStringLiteral("held-evaluator.sh")),
                                 QStringLiteral("while [ ! -e '%1' ]; do sleep 0.02; done\nexec '%2'")
                                     .arg(release, ExpressionColumnEdit::evaluatorProgram()));
        bool dialogActive = false;
        ProgressWatch watch([&](QProgressDialog* dialog) {
            dialogActive = QTest::qWaitFor([dialog] { return dialog->isActiveWindow(); });
            // An empty file is enough; the script only tests that it exists.
            QFile(release).open(QIODevice::WriteOnly);
        });
        ModalResponder unexpected;
        w.openEdit(column("CDP_X"), QStringLiteral("CDP_X * 2 + ROWIDX"));
        w.applyGuarded();

        QVERIFY2(unexpected.messages.isEmpty(), qPrintable(unexpected.messages.join('\n')));
        QVERIFY(watch.shownAfterMs >= 0);
        QVERIFY(dialogActive);
        // CDP_X * 2 + ROWIDX with CDP_X 10 to 50 and ROWIDX 0 to 4: 10*2+0 = 20, 20*2+1 = 41, and
        // so on up to 50*2+4 = 104.
        QCOMPARE(w.values(column("CDP_X")), (QVector<int>{20, 41, 62, 83, 104}));
        QVERIFY(!w.edit->isChecked());
        QVERIFY(!visibleProgressDialog());
        QTRY_VERIFY(w.window.isActiveWindow());
        QTRY_VERIFY(w.table->hasFocus());
    }

    void quickApplyLandsWithoutADialog()
    {
        ApplyWindow w(fixture());
        QSignalSpy completed(w.tab, &SEGYFileWidget::editingCompleted);
        // No callback: the watch only notes whether and when a dialog shows.
        ProgressWatch watch;
        QElapsedTimer took;
        took.start();
        w.openEdit(column("CDP_X"), QStringLiteral("CDP_X * 2 + ROWIDX"));
        w.applyGuarded();
        const qint64 elapsed = took.elapsed();

        QCOMPARE(w.values(column("CDP_X")), (QVector<int>{20, 41, 62, 83, 104}));
        QCOMPARE(completed.count(), 1);
        QVERIFY(w.action("actionSave")->isEnabled());
        // No dialog before its delay, whatever the machine's load made of the Apply's time.
        if (elapsed < ExpressionApplyRun::progressDelayMs)
            QCOMPARE(watch.shownAfterMs, -1);
        else
            QVERIFY(watch.shownAfterMs == -1 || watch.shownAfterMs >= ExpressionApplyRun::progressDelayMs);
        QVERIFY(!visibleProgressDialog());
    }

    void nothingElseChangesTheTabDuringAnApply_data()
    {
        QTest::addColumn<QString>("what");
        // One row for each way a user might save, close, re-run, sort or edit while the Apply is
        // busy.
        for (const char* what : {"Save button", "Save action", "Ctrl+W", "close tab action", "close button",
                                 "Apply again", "Return in the field", "input method in the field", "header click",
                                 "cell edit"})
            QTest::newRow(what) << what;
    }

    void nothingElseChangesTheTabDuringAnApply()
    {
        QFETCH(QString, what);
        const QString file = fixture(QStringLiteral("busy.sgy"));
        const QByteArray bytes = readAll(file);
        ApplyWindow w(file);
        // An unsaved edit: Save is enabled and closing would ask.
        QVERIFY(w.source->setData(w.source->index(1, column("TR_NO")), 4242));
        const int target = column("CDP_X");
        const QVector<int> numbersBefore = w.values(column("TR_NO"));
        const QVector<int> targetBefore = w.values(target);
        QHeaderView* header = w.table->horizontalHeader();
        // Brings TR_CODE's header section into view, since the header click aims at its middle.
        w.table->scrollTo(w.proxy->index(0, column("TR_CODE")));
        const int sortColumn = header->sortIndicatorSection();
        // Both answers are Discard, so an attempt that did get through to a question would go
        // ahead and show up in the checks on the file, tab count and messages.
        ModalResponder responder(QString(), {QMessageBox::Discard, QMessageBox::Discard});

    // Done once before the dialog shows and once with it up; each must return at once.
        int attempts = 0;
        qint64 longestAttemptMs = 0;
        bool editorOpened = false;
        const auto attempt = [&] {
            QElapsedTimer took;
            took.start();
            // The cell is mapped through the proxy on each attempt, since a sort that slipped
            // through would move rows.
            const QModelIndex cell = w.proxy->mapFromSource(w.source->index(2, column("TR_NO")));
            if (what == "Save button")
                QTest::mouseClick(w.window.findChild<QToolBar*>()->widgetForAction(w.action("actionSave")), Qt::LeftButton);
            else if (what == "Save action")
                w.action("actionSave")->trigger();
            else if (what == "Ctrl+W")
                QTest::keyClick(w.table, Qt::Key_W, Qt::ControlModifier);
            else if (what == "close tab action")
                w.action("actionClose_tab")->trigger();
            else if (what == "close button")
                emit w.window.findChild<QTabWidget*>(QStringLiteral("tabWidget"))->tabCloseRequested(0);
            else if (what == "Apply again")
                w.apply->click();
            else if (what == "Return in the field")
                QTest::keyClick(w.field, Qt::Key_Return);
            else if (what == "input method in the field") {
                // Text typed through an input method such as ibus comes as this event, not as keys.
                QInputMethodEvent commit;
                commit.setCommitString(QStringLiteral("9"));
                QApplication::sendEvent(w.field, &commit);
            }
            else if (what == "header click")
                QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                                  QPoint(header->sectionViewportPosition(column("TR_CODE")) + header->sectionSize(column("TR_CODE")) / 2,
                                         header->height() / 2));
            else if (what == "cell edit") {
                QTest::mouseDClick(w.table->viewport(), Qt::LeftButton, {}, w.table->visualRect(cell).center());
                // indexWidget also returns an open editor, so checking after both the double click
                // and F2 catches either way of starting an edit.
                editorOpened = editorOpened || w.table->indexWidget(cell);
                QTest::keyClick(w.table, Qt::Key_F2);
                editorOpened = editorOpened || w.table->indexWidget(cell);
            }
            ++attempts;
            // Keeps the slowest attempt, which must stay under a third of hangMs.
            longestAttemptMs = std::max(longestAttemptMs, took.elapsed());
        };
        // applyGuarded is entered right after, so this fires from inside the Apply's own event
        // processing.
        QTimer::singleShot(50, w.tab, attempt);
        ProgressWatch watch([&](QProgressDialog* dialog) {
            attempt();
            // 100 ms after the second attempt the Cancel button is clicked, which is the only way
            // the runaway expression ends here.
            QTimer::singleShot(100, dialog, [dialog] { QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton); });
        });
        w.openEdit(target, runaway);
        w.applyGuarded();

        // Two attempts show that neither timer was dropped while the Apply ran.
        QCOMPARE(attempts, 2);
        QVERIFY(longestAttemptMs < hangMs / 3);
        QVERIFY(responder.messages.isEmpty());
        // Same bytes on disk: neither save path wrote the file.
        QCOMPARE(readAll(file), bytes);
        QCOMPARE(w.window.findChild<QTabWidget*>(QStringLiteral("tabWidget"))->count(), 1);
        QVERIFY(w.tab->isModified());
        QVERIFY(w.action("actionSave")->isEnabled());
        QCOMPARE(w.values(column("TR_NO")), numbersBefore);
        QCOMPARE(w.values(target), targetBefore);
        QCOMPARE(w.field->text(), runaway);
        // Sort indicator unchanged and proxy row 0 still mapping to source row 0: the header click
        // sorted nothing.
        QCOMPARE(header->sortIndicatorSection(), sortColumn);
        QCOMPARE(w.proxy->mapToSource(w.proxy->index(0, 0)).row(), 0);
        QVERIFY(!editorOpened);
    }

    void leavingDuringAnApplyCancelsItThenAsks_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("withDialog");
        // The window system's close (the window's close button) goes through a check that drops it
        // for a window under a modal dialog; the widget's own close() does not.
        for (const char* way : {"window close", "window system close", "File > Exit"}) {
            // Each way is tried both before and after the progress dialog appears.
            QTest::addRow("%s before the dialog", way) << way << false;
            QTest::addRow("%s with the dialog up", way) << way << true;
        }
    }

    void leavingDuringAnApplyCancelsItThenAsks()
    {
        QFETCH(QString, way);
        QFETCH(bool, withDialog);
        const QString file = fixture(QStringLiteral("leaving.sgy"));
        const QByteArray bytes = readAll(file);
        ApplyWindow w(file);
        QVERIFY(w.source->setData(w.source->index(0, column("TR_NO")), 4242));
        const int target = column("CDP_X");
        const QVector<int> targetBefore = w.values(target);

        // The question comes after the Apply has ended: no progress dialog over it.
        ModalResponder responder(QString(), {QMessageBox::Cancel});
        bool progressUnderTheQuestion = false;
        QTimer questionWatch;
        // Every 5 ms, flags a progress dialog still visible while a message box is the active
        // modal widget.
        QObject::connect(&questionWatch, &QTimer::timeout, [&] {
            if (qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) && visibleProgressDialog())
                progressUnderTheQuestion = true;
        });
        questionWatch.start(5);

        // Starts true so the `!closed` check fails if the close call never ran.
        bool closed = true;
        QElapsedTimer sinceLeaving;
        const auto leave = [&] {
            sinceLeaving.start();
            if (way == "window close")
                closed = w.window.close();
            else if (way == "window system close")
                closed = w.window.windowHandle()->close();
            else
                w.action("action_Exit")->trigger();
        };
        ProgressWatch watch([&](QProgressDialog*) {
            if (withDialog)
                leave();
        });
        if (!withDialog)
            QTimer::singleShot(50, w.tab, leave);
        w.openEdit(target, runaway);
        w.applyGuarded();

        QVERIFY2(sinceLeaving.isValid() && sinceLeaving.elapsed() < hangMs / 3, "leaving did not end the Apply");
        if (way != "File > Exit")
            QVERIFY(!closed);
        // Exactly one question, titled "Unsaved changes", whichever way was used.
        QCOMPARE(responder.titles, QStringList{QStringLiteral("Unsaved changes")});
        QVERIFY(!progressUnderTheQuestion);
        QVERIFY(!w.tab->isApplyingExpression());
        QVERIFY(w.window.isVisible());
        QCOMPARE(w.window.findChild<QTabWidget*>(QStringLiteral("tabWidget"))->count(), 1);
        QVERIFY(w.tab->isModified());
        QCOMPARE(w.values(column("TR_NO")).first(), 4242);
        QCOMPARE(w.values(target), targetBefore);
        // Nothing was saved: the file still holds its original bytes.
        QCOMPARE(readAll(file), bytes);

        // With the Apply over, leaving asks again and goes.
        responder.answers = {QMessageBox::Discard};
        QVERIFY(w.window.close());
        // Two messages in all: the Cancel-answered question above and this Discard-answered one.
        QCOMPARE(responder.messages.size(), 2);
    }

    void exitDuringAnApplyEndsTheProgram()
    {
        ApplyWindow w(fixture(QStringLiteral("exit.sgy")));
        QVERIFY(w.source->setData(w.source->index(0, column("TR_NO")), 4242));
        const QVector<int> targetBefore = w.values(column("CDP_X"));
        ModalResponder responder(QString(), {QMessageBox::Discard});
        // Exit is triggered from inside the Apply's event loop, once its dialog is up.
        ProgressWatch watch([&](QProgressDialog*) { w.action("action_Exit")->trigger(); });
        bool applyReturned = false;
        // Inside the program's own event loop, which the Exit ends from within the Apply's.
        QTimer::singleShot(0, w.tab, [&] {
            w.openEdit(column("CDP_X"), runaway);
            w.applyGuarded();
            applyReturned = true;
        });
        QTimer notEnded;
        notEnded.setSingleShot(true);
        // If the program never ends, this exits with 7 after hangMs, so the test fails on the code
        // instead of hanging.
        QObject::connect(&notEnded, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        notEnded.start(hangMs);
        const int code = QCoreApplication::exec();
        // Removes any quit event still queued for qApp so it cannot end a later test's event loop.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);

        QCOMPARE(code, 0);
        // applyGuarded returned to its caller rather than leaving the program stuck inside the
        // Apply.
        QVERIFY(applyReturned);
        QCOMPARE(responder.titles, QStringList{QStringLiteral("Unsaved changes")});
        QVERIFY(!visibleProgressDialog());
        QCOMPARE(w.values(column("CDP_X")), targetBefore);
    }

    void failingEvaluatorIsReportedAndWritesNothing_data()
    {
        // A script in place of the evaluator, or none at all.
        QTest::addColumn<QString>("script");
        // Kills the shell itself with SIGSEGV.
        QTest::newRow("crashes") << "kill -SEGV $$";
        QTest::newRow("exits with an error") << "exit 3";
        // Writes output that is not an answer, ending in raw bytes.
        QTest::newRow("answers garbage") << "printf 'garbage\\n\\377\\000'";
        QTest::newRow("missing") << QString();
    }

    void failingEvaluatorIsReportedAndWritesNothing()
    {
        QFETCH(QString, script);
        const QString missing = dir.filePath(QStringLiteral("no-such-folder/orlith-evaluate"));
        // At most one of these is engaged, and it lives to the end of the test, so it is in force
        // for the whole Apply.
        std::optional<FakeEvaluator> fake;
        std::optional<EvaluatorOverride> none;
        if (script.isEmpty())
            none.emplace(missing);
        else
            fake.emplace(dir.filePath(QStringLiteral("fake-evaluator.sh")), script);
        ApplyWindow w(fixture());
        const int target = column("CDP_X");
        const QVector<int> before = w.values(target);
        QSignalSpy completed(w.tab, &SEGYFileWidget::editingCompleted);
        ModalResponder responder;

        w.openEdit(target, QStringLiteral("CDP_X + 1"));
        w.applyGuarded();

        // Exactly one message, whichever way the evaluator failed.
        QCOMPARE(responder.messages.size(), 1);
        const QString message = responder.messages.first();
        QVERIFY2(message.contains(QStringLiteral("could not be evaluated")), qPrintable(message));
        if (none)
            QVERIFY2(message.contains(missing), qPrintable(message));
        QCOMPARE(w.values(target), before);
        QCOMPARE(completed.count(), 0);
        // This fixture had no earlier edit, so the tab stays unmodified.
        QVERIFY(!w.tab->isModified());
        // Left open, as for any refusal, so that the expression can be tried again.
        QVERIFY(w.edit->isChecked());
    }
};

// Creates the application and runs each private slot of TestExpressionApply as a test, with its
// _data rows.
QTEST_MAIN(TestExpressionApply)
#include "tst_expressionapply.moc"
