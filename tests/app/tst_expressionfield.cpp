// When the expression field applies what it holds: leaving it for another widget of the window
// applies what the user edited there, as Return does; the window losing the activation to another
// window, a question of the program or a menu applies nothing and leaves the expression in the open
// field; a text the program put in the field, or one an Apply has already taken, applies nothing
// when the field is left.

#include "expressionwindow.h"
#include "filetabfixtures.h"
#include "modalresponder.h"
#include "segyfieldtables.h"

#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using namespace TarvelSEG;

namespace {

constexpr int traceCount = 5;
const QString expression = QStringLiteral("ROWIDX + 1000");
const QVector<int> applied{1000, 1001, 1002, 1003, 1004};

int column(const char* mnemonic)
{
    return segyTraceHeaderMnemonics.indexOf(QString::fromLatin1(mnemonic));
}

// Opens the File menu with a click on the menu bar and closes it from the keyboard as a user
// would: Escape closes the menu and leaves the menu bar with the keyboard, a second Escape gives
// the keyboard back to the window.
bool openAndCloseFileMenu(MainWindow& window)
{
    auto* bar = window.findChild<QMenuBar*>(QStringLiteral("menubar"));
    auto* menu = window.findChild<QMenu*>(QStringLiteral("menu_File"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return false;
    QTest::keyClick(menu, Qt::Key_Escape);
    if (!QTest::qWaitFor([menu] { return !menu->isVisible(); }))
        return false;
    QTest::keyClick(bar, Qt::Key_Escape);
    return true;
}

} // namespace

class TestExpressionField : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    // Five traces whose CDP_X are 10, 20 ... 50.
    QString fixture()
    {
        SegyFixtureWriter writer;
        writer.traceCount = traceCount;
        writer.traceHeader = [](int trace, SegyTraceHeader& header) { header.CDP_X = 10 * (trace + 1); };
        return writeFixtureFile(dir, writer, QStringLiteral("field.sgy"));
    }

    // Activates the window and makes an edit in it, so that Save has something to write and
    // closing asks first.
    [[nodiscard]] static bool activeWithAnUnsavedEdit(ApplyWindow& w)
    {
        return activate(&w.window) && w.source->setData(w.source->index(0, column("TR_NO")), 4242);
    }

    // Leaves the field as the user does: a click in the table (on the third trace) or Tab.
    static void leaveField(ApplyWindow& w, const QString& how)
    {
        if (how == "click")
            QTest::mouseClick(w.table->viewport(), Qt::LeftButton, {},
                              w.table->visualRect(w.proxy->mapFromSource(w.source->index(2, column("CDP_X")))).center());
        else
            QTest::keyClick(w.field, Qt::Key_Tab);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
    }

    void theWindowLosingTheActivationAppliesNothing_data()
    {
        // What takes the activation from the window, and how the user then leaves the field.
        QTest::addColumn<QString>("away");
        QTest::addColumn<QString>("thenLeave");
        QTest::newRow("another window, then a click in the table") << "another window" << "click";
        QTest::newRow("the File menu, then Tab") << "menu" << "Tab";
        QTest::newRow("closing, Cancel to the question, then a click in the table") << "close, Cancel" << "click";
        QTest::newRow("closing, Save to the question") << "close, Save" << QString();
    }

    void theWindowLosingTheActivationAppliesNothing()
    {
        QFETCH(QString, away);
        QFETCH(QString, thenLeave);
        ApplyWindow w(fixture());
        QVERIFY(activeWithAnUnsavedEdit(w));
        const int target = column("CDP_X");
        const QVector<int> before = w.values(target);
        QSignalSpy completed(w.tab, &SEGYFileWidget::editingCompleted);
        ModalResponder responder(QString(), {away == "close, Save" ? QMessageBox::Save : QMessageBox::Cancel});
        w.openEdit(target, expression);
        QVERIFY(w.field->hasFocus());

        if (away == "another window") {
            QWidget other;
            other.show();
            QVERIFY(activate(&other));
            // Coming back applies nothing either.
            QVERIFY(activate(&w.window));
        } else if (away == "menu") {
            QVERIFY(openAndCloseFileMenu(w.window));
            // The offscreen platform leaves the activation with the closed menu.
            QVERIFY(activate(&w.window));
        } else {
            // As the window's close button asks it.
            const bool closed = w.window.windowHandle()->close();
            QCOMPARE(closed, away == "close, Save");
            QCOMPARE(responder.titles, QStringList{QStringLiteral("Unsaved changes")});
            if (!closed)
                QVERIFY(activate(&w.window));
        }

        QCOMPARE(w.values(target), before);
        if (away == "close, Save") {
            // Saved as the user left it, the expression unapplied.
            QVERIFY(!w.tab->isModified());
            return;
        }
        QCOMPARE(completed.count(), 0);
        QCOMPARE(w.field->text(), expression);
        QVERIFY(w.edit->isChecked());
        QVERIFY(w.field->isEnabled());

        // Leaving the field within the window still applies it.
        QTRY_VERIFY(w.field->hasFocus());
        leaveField(w, thenLeave);
        QTRY_COMPARE(w.values(target), applied);
        QCOMPARE(completed.count(), 1);
        QVERIFY(!w.edit->isChecked());
        QVERIFY(w.table->hasFocus());
    }

    void leavingAppliesOnlyWhatTheUserEdited_data()
    {
        // The text typed into the opened edit (none: the field keeps the cell's value), what
        // follows (Save, Apply, Return, undo or more keys typed), how the user then leaves the
        // field, whether that applies the field's text, and the warnings shown in all.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("then");
        QTest::addColumn<QString>("leave");
        QTest::addColumn<bool>("applies");
        QTest::addColumn<int>("warnings");
        const QString refused = QStringLiteral("CDP_X +");
        QTest::newRow("nothing typed, then a click in the table") << QString() << QStringList() << "click" << false << 0;
        QTest::newRow("nothing typed, then Tab") << QString() << QStringList() << "Tab" << false << 0;
        QTest::newRow("typed, Save, then a click in the table") << expression << QStringList{"Save"} << "click" << false << 0;
        QTest::newRow("refused by Apply, then a click in the table") << refused << QStringList{"Apply"} << "click" << false << 1;
        QTest::newRow("typed and undone, then a click in the table") << expression << QStringList{"undo"} << "click" << false << 0;
        QTest::newRow("typed, then a click in the table") << expression << QStringList() << "click" << true << 0;
        // As many keys again as the undo took back: a field that went by its undo steps would see
        // no edit.
        QTest::newRow("refused by Return, undo, typed on, then a click in the table")
            << refused << QStringList{"Return", "undo", "CDP_X*2"} << "click" << true << 1;
    }

    void leavingAppliesOnlyWhatTheUserEdited()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, then);
        QFETCH(QString, leave);
        QFETCH(bool, applies);
        QFETCH(int, warnings);
        ApplyWindow w(fixture());
        QVERIFY(activeWithAnUnsavedEdit(w));
        const int target = column("CDP_X");
        const QVector<int> before = w.values(target);
        QSignalSpy completed(w.tab, &SEGYFileWidget::editingCompleted);
        ModalResponder responder;

        if (typed.isNull())
            w.openEdit(target);
        else
            w.openEdit(target, typed);
        for (const QString& step : then) {
            if (step == "Save")
                w.action("actionSave")->trigger(); // as its toolbar button does: the field keeps the keyboard
            else if (step == "Apply")
                QTest::mouseClick(w.apply, Qt::LeftButton);
            else if (step == "Return")
                QTest::keyClick(w.field, Qt::Key_Return);
            else if (step == "undo")
                QTest::keyClick(w.field, Qt::Key_Z, Qt::ControlModifier);
            else
                QTest::keyClicks(w.field, step);
        }
        QVERIFY(w.edit->isChecked());
        // Back from a warning.
        QVERIFY(activate(&w.window));
        QTRY_VERIFY(w.field->hasFocus());

        leaveField(w, leave);
        if (applies) {
            QTRY_VERIFY(w.values(target) != before);
            QCOMPARE(completed.count(), 1);
        } else {
            // Time for an Apply that should not come.
            QTest::qWait(100);
            QCOMPARE(w.values(target), before);
            QCOMPARE(completed.count(), 0);
        }
        QCOMPARE(responder.messages.size(), warnings);
    }
};

QTEST_MAIN(TestExpressionField)
#include "tst_expressionfield.moc"
