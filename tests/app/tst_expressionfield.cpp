// When the expression field applies what it holds: leaving it for another widget of the window
// applies it, as Return does; the window losing the activation to another window, a question of
// the program or a menu applies nothing and leaves the expression in the open field.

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
        SegyFixtureWriter writer;
        writer.traceCount = traceCount;
        writer.traceHeader = [](int trace, SegyTraceHeader& header) { header.CDP_X = 10 * (trace + 1); };
        ApplyWindow w(writeFixtureFile(dir, writer, QStringLiteral("field.sgy")));
        QVERIFY(activate(&w.window));
        // An unsaved edit, so that closing asks.
        QVERIFY(w.source->setData(w.source->index(0, column("TR_NO")), 4242));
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
        if (thenLeave == "click")
            QTest::mouseClick(w.table->viewport(), Qt::LeftButton, {},
                              w.table->visualRect(w.proxy->mapFromSource(w.source->index(2, target))).center());
        else
            QTest::keyClick(w.field, Qt::Key_Tab);
        QTRY_COMPARE(w.values(target), applied);
        QCOMPARE(completed.count(), 1);
        QVERIFY(!w.edit->isChecked());
        QVERIFY(w.table->hasFocus());
    }
};

QTEST_MAIN(TestExpressionField)
#include "tst_expressionfield.moc"
