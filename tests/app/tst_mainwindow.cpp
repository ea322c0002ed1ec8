// The main window's states as files are opened, closed, moved, dropped and loaded.

#include "mainwindow.h"
#include "modalresponder.h"
#include "segyfilewidget.h"
#include "segyfixturewriter.h"
#include "segyreader.h"
#include "theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

// Read access to the window's parts by their object names.
struct WindowView {
    // Held by reference, so a view must not outlive its window; every accessor searches the
    // window's children by object name again on each call, so it sees tabs and entries added or
    // removed since the view was made.
    MainWindow& window;

    // Returns nullptr when no child has this name, and callers dereference it unchecked.
    [[nodiscard]] QTabWidget* tabs() const { return window.findChild<QTabWidget*>(QStringLiteral("tabWidget")); }
    [[nodiscard]] QMenu* tabsMenu() const { return window.findChild<QMenu*>(QStringLiteral("menu_Tabs")); }
    [[nodiscard]] QAction* action(const char* name) const { return window.findChild<QAction*>(QLatin1String(name)); }
    [[nodiscard]] QWidget* widget(const char* name) const { return window.findChild<QWidget*>(QLatin1String(name)); }
    // With no name, findChild matches any QProgressBar below the window, so this reads the load
    // bar only while it is the window's one progress bar.
    [[nodiscard]] QProgressBar* progressBar() const { return window.findChild<QProgressBar*>(); }
    // Empty once the message is cleared, which the tests use to show that a call reported nothing.
    [[nodiscard]] QString status() const { return window.statusBar()->currentMessage(); }

    // Tab texts in tab-bar order; compared with entries() to check that the Tabs menu mirrors the
    // bar, order included.
    [[nodiscard]] QStringList labels() const
    {
        QStringList result;
        for (int i = 0; i < tabs()->count(); ++i)
            result << tabs()->tabText(i);
        return result;
    }
    [[nodiscard]] QStringList entries() const
    {
        QStringList result;
        for (QAction* entry : tabsMenu()->actions())
            result << entry->text();
        return result;
    }
    // Indices of every checked entry, not just the first, so a stale check left on another entry
    // shows up as a second index.
    [[nodiscard]] QList<int> checkedEntries() const
    {
        QList<int> result;
        const QList<QAction*> all = tabsMenu()->actions();
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i)->isChecked())
                result << i;
        return result;
    }
    // With no tab, currentIndex() is -1 and tabText() of an index out of range gives an empty
    // string.
    [[nodiscard]] QString currentLabel() const { return tabs()->tabText(tabs()->currentIndex()); }
};

// An empty array on a failed open, so a missing file compares equal to an empty one; callers
// compare whole contents before and after an action.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The trace-header table of a tab, as the table view shows it.
QAbstractItemModel* tableOf(QWidget* tab)
{
    // Null when the tab has no table of this name, for example a widget that is not a file tab;
    // callers dereference the result unchecked.
    auto* table = tab->findChild<QTableView*>(QStringLiteral("tracesTableView"));
    return table ? table->model() : nullptr;
}

// The first trace's TR_NO as the file holds it now.
quint32 firstTraceNumberInFile(const QString& path)
{
    // A reader of its own, separate from the window's, so the value is what the file on disk holds
    // and not what a tab remembers.
    TarvelSEG::SEGYReader reader;
    // 0 stands for failure here; every caller compares against 777 or 4242, so a failed load fails
    // the check instead of passing silently.
    if (!reader.loadFromFile(path, false) || reader.traceHeadersRef().isEmpty())
        return 0;
    return reader.traceHeadersRef().first()->TR_NO;
}

// The table's SRC_X column.
constexpr int srcXColumn = 21;

// Where the first trace's TR_NO is stored in the fixtures, and 777 and 4242 as they store it.
constexpr qint64 firstTraceNumberOffset = 3600;
// Four bytes each, written over the same four at firstTraceNumberOffset, so the file keeps its
// size and every other byte.
const QByteArray traceNumber777 = QByteArray::fromHex("00000309");
const QByteArray traceNumber4242 = QByteArray::fromHex("00001092");

// Moves the file's modification time on by `seconds`, leaving its bytes alone.
bool shiftModificationTime(const QString& path, int seconds)
{
    // setFileTime works on an open file, hence the open; ReadWrite keeps the bytes untouched.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
    // freshFixture passes -3600, so a copy made now reads as modified an hour ago.
    return file.setFileTime(modified.addSecs(seconds), QFileDevice::FileModificationTime);
}

// Another program's write: the bytes put in place at `offset`, the size kept, and the file's time
// moved on a minute, so that it differs from any time seen before even on a coarse clock.
bool writeAsAnotherProgram(const QString& path, qint64 offset, const QByteArray& bytes)
{
    {
        // The inner scope closes the file, flushing the write, before the time is moved; a flush
        // after the move would set the time to now again and undo the shift.
        QFile file(path);
        // Open, seek and write are checked in that order, and any failure returns false with the
        // file's time left alone.
        if (!file.open(QIODevice::ReadWrite) || !file.seek(offset) || file.write(bytes) != bytes.size())
            return false;
    }
    // The write has just set the time to now, so this leaves it a minute in the future.
    return shiftModificationTime(path, 60);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // Truncate drops any longer old content, so the file ends up holding exactly these bytes;
    // false on a failed open or a short write.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Chooses File > Exit inside a running event loop, as a user does: 0 when the program was asked to
// end, 7 when it was not.
int exitThroughTheMenu(MainWindow& window)
{
    // Fallback that ends the loop with 7 when Exit did not end it.
    QTimer notEnded;
    notEnded.setSingleShot(true);
    QObject::connect(&notEnded, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    // Queued so that Exit is triggered inside the running exec() below, as a menu choice would be;
    // the references captured stay valid because exec() returns before the function does.
    QTimer::singleShot(0, &window, [&] {
        window.findChild<QAction*>(QStringLiteral("action_Exit"))->trigger();
        // Armed only after trigger() returns, so its timeout cannot fire inside the loop of a
        // question Exit asks; once Exit has asked the loop to end, exec() returns before this zero
        // timer gets its turn.
        notEnded.start(0);
    });
    // 0 when Exit ended the loop with the default code, 7 when the fallback timer ended it.
    const int code = QCoreApplication::exec();
    // The questions asked on the way were the last windows shown, and closing them queued a quit:
    // delivered later, it would end every event loop after this one, a later message box's too.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    return code;
}

// The caller owns the returned data; every caller wraps it in a QScopedPointer because the drag
// and drop events below only borrow it.
QMimeData* urlData(const QList<QUrl>& urls)
{
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}

} // namespace

// Each test builds its own MainWindow; the three fixtures written once in initTestCase are only
// read, and tests that write get a copy from freshFixture.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test, and cleanup after every test function, after
    // each data row.
    void initTestCase();
    void cleanup();
    void newWindowShowsOnlyTheDropArea();
    void openingFilesAddsOneTabAndEntryEach_data();
    void openingFilesAddsOneTabAndEntryEach();
    void missingPathChangesNothing();
    void openingAnOpenFileShowsItsTab_data();
    void openingAnOpenFileShowsItsTab();
    void openingAgainAfterAWriteFollowsTheFile_data();
    void openingAgainAfterAWriteFollowsTheFile();
    void editsThroughTwoHardLinksLandInTheOneFile();
    void failedLoadIsAnnouncedAndExportsNothing_data();
    void failedLoadIsAnnouncedAndExportsNothing();
    void exportButtonOpensTheExportMenuBelowIt();
    void closingATabRemovesItsEntryAndReleasesIt_data();
    void closingATabRemovesItsEntryAndReleasesIt();
    void closingTheOnlyTabBringsBackTheDropArea();
    void triggeringAnEntrySelectsItsTab();
    void movedTabTakesItsEntryAlong();
    void dragEnterAcceptsOnlyUrls_data();
    void dragEnterAcceptsOnlyUrls();
    void dropOpensLocalFilesOnly();
    void progressBarFollowsReportedPercentages_data();
    void progressBarFollowsReportedPercentages();
    void progressBarShowsDuringARealLoad();
    void saveFollowsTheCurrentTabsEdits();
    void saveThatWritesEverythingEndsTheModifiedState();
    void closingWithUnsavedEditsAsksFirst_data();
    void closingWithUnsavedEditsAsksFirst();
    void leavingAsksOncePerModifiedTab();
    void saveAsksBeforeWritingOverAChangeOnDisk_data();
    void saveAsksBeforeWritingOverAChangeOnDisk();
    void saveOverAnUnseenChangeLeavesItUnseen();
    void changedOnDiskQuestionSaysWhichHeadersAreWrittenWhole_data();
    void changedOnDiskQuestionSaysWhichHeadersAreWrittenWhole();
    void openDialogOpensEveryChosenFileInOrder();
    void aboutShowsTitleAndVersion();
    void logoFollowsTheTheme_data();
    void logoFollowsTheTheme();
    void tabViewsKeepTheirFontUnderTheStyleSheet();

private:
    // No existence check: names such as "sub/../a.sgy" pass through as given, so the window sees
    // the path as spelled.
    [[nodiscard]] QString path(const QString& name) const { return dir.filePath(name); }
    // A fresh copy of the 40-trace fixture under `name`, last modified an hour ago so that any
    // write moves its time.
    [[nodiscard]] QString freshFixture(const QString& name) const;

    // Holds the fixtures, their copies and links, and the settings store; it is removed with its
    // contents when the test object is destroyed.
    QTemporaryDir dir;
};

void TestMainWindow::initTestCase()
{
    // A failure here skips every test, which would otherwise write into a directory that does not
    // exist.
    QVERIFY(dir.isValid());
    // A settings store of the test's own: no update server, default theme.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
    // 40 traces, so row 39 is the last trace, as the changed-on-disk rows use.
    SegyFixtureWriter writer;
    writer.traceCount = 40;
    for (const char* name : {"a.sgy", "b.sgy", "c.sgy"})
        QVERIFY(writer.writeTo(path(QLatin1String(name))));
}

QString TestMainWindow::freshFixture(const QString& name) const
{
    // Only the name is under dir; the copy below gives it content taken from a.sgy, which itself
    // is never written.
    const QString file = path(name);
    // A test that failed half-way may have left a folder in the file's place.
    QDir(file).removeRecursively();
    // QFile::copy does not overwrite an existing file, so the old one goes first; removing the
    // name also cuts it loose from a hard link left by an earlier run, and the copy then gets a
    // file of its own.
    QFile::remove(file);
    // qFatal rather than QVERIFY, whose return statement fits only functions returning void.
    if (!QFile::copy(path("a.sgy"), file) || !shiftModificationTime(file, -3600))
        qFatal("cannot copy the fixture to %s", qPrintable(file));
    return file;
}

void TestMainWindow::cleanup()
{
    // Undoes the dark style sheet set by tabViewsKeepTheirFontUnderTheStyleSheet so that later
    // windows build without it.
    qApp->setStyleSheet(QString());
    // Clears the theme value logoFollowsTheTheme writes, so the next window, and the "missing"
    // row, read no theme at all.
    QSettings(QStringLiteral("TARVEL_Software"), QStringLiteral("Orlith")).clear();
}

void TestMainWindow::newWindowShowsOnlyTheDropArea()
{
    MainWindow window;
    WindowView view {window};
    // The title a window has before any file is opened.
    QCOMPARE(window.windowTitle(), QStringLiteral("Orlith SEG-Y Dravik"));
    QVERIFY(view.tabs()->isHidden());
    QVERIFY(!view.widget("dropWidget")->isHidden());
    // The open button stays hidden while the drop area shows.
    QVERIFY(view.widget("openButton")->isHidden());
    QVERIFY(!view.widget("exportButton")->isEnabled());
    QVERIFY(!view.action("actionSave")->isEnabled());
    // The Export menu entry stays enabled with no tab, while the export button is disabled.
    QVERIFY(view.action("action_Export")->isEnabled());
    QVERIFY(view.tabsMenu()->actions().isEmpty());
    QVERIFY(view.progressBar()->isHidden());
    // Ctrl+W as the close-tab shortcut.
    QCOMPARE(view.action("actionClose_tab")->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));

    // With no tab, closing, saving and the exports do nothing.
    for (const char* name : {"actionClose_tab", "actionSave", "actionText_header", "actionBinary_header", "actionTrace_headers"})
        view.action(name)->trigger();
    // Triggering these with no tab must neither show tabs nor post a status message.
    QVERIFY(view.tabs()->isHidden());
    QVERIFY(view.status().isEmpty());
}

void TestMainWindow::openingFilesAddsOneTabAndEntryEach_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::newRow("one") << QStringList {"a.sgy"};
    QTest::newRow("three") << QStringList {"a.sgy", "b.sgy", "c.sgy"};
}

void TestMainWindow::openingFilesAddsOneTabAndEntryEach()
{
    QFETCH(QStringList, files);
    MainWindow window;
    WindowView view {window};
    // Each file opens at the end of the bar and becomes the current tab, so the last one opened is
    // current.
    for (const QString& file : files)
        window.openFile(path(file));

    QCOMPARE(view.labels(), files);
    QCOMPARE(view.entries(), files);
    QCOMPARE(view.tabs()->currentIndex(), files.size() - 1);
    // int() keeps the brace list from narrowing when size() is wider than int.
    QCOMPARE(view.checkedEntries(), QList<int> {int(files.size() - 1)});
    QVERIFY(!view.tabs()->isHidden());
    QVERIFY(view.widget("dropWidget")->isHidden());
    QVERIFY(view.widget("exportButton")->isEnabled());
    // Auto-hide keeps the bar itself hidden with one tab, as
    // closingTheOnlyTabBringsBackTheDropArea checks.
    QVERIFY(view.tabs()->tabBarAutoHide());
    QCOMPARE(view.tabs()->widget(0)->windowIcon().isNull(), false);
    // Each load replaces the message, so only the last file is named.
    QCOMPARE(view.status(), QStringLiteral("File %1 loaded.").arg(files.last()));
}

void TestMainWindow::missingPathChangesNothing()
{
    MainWindow window;
    WindowView view {window};
    window.openFile(path("a.sgy"));
    // Cleared first, so an empty status afterwards shows that neither the missing nor the empty
    // path posted anything.
    window.statusBar()->clearMessage();
    // Neither call may add a tab or an entry.
    window.openFile(path("missing.sgy"));
    window.openFile(QString());
    QCOMPARE(view.labels(), QStringList {"a.sgy"});
    QCOMPARE(view.entries(), QStringList {"a.sgy"});
    QVERIFY(view.status().isEmpty());
}

void TestMainWindow::openingAnOpenFileShowsItsTab_data()
{
    QTest::addColumn<QString>("again");
    QTest::newRow("the same path") << "a.sgy";
    QTest::newRow("through a parent folder") << "sub/../a.sgy";
    QTest::newRow("through a symbolic link") << "link.sgy";
    QTest::newRow("through a hard link") << "hard.sgy";
}

void TestMainWindow::openingAnOpenFileShowsItsTab()
{
    QFETCH(QString, again);
    // "sub" must exist for "sub/../a.sgy" to resolve, as the path goes through it.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
    // Rows share the directory; a link left by an earlier row would make the new link fail.
    QFile::remove(path("link.sgy"));
    QVERIFY(QFile::link(path("a.sgy"), path("link.sgy")));
    QFile::remove(path("hard.sgy"));
    // POSIX link() makes a second name for the same file and returns 0 on success.
    QCOMPARE(::link(QFile::encodeName(path("a.sgy")).constData(), QFile::encodeName(path("hard.sgy")).constData()), 0);
    MainWindow window;
    WindowView view {window};
    window.openFile(path("a.sgy"));
    window.openFile(path("b.sgy"));

    // b.sgy is current before this call, so a switch to a.sgy shows that the open went to the
    // existing tab.
    window.openFile(path(again));

    // One tab, one reader: a second copy of the headers would save stale records over the first.
    QCOMPARE(view.labels(), (QStringList {"a.sgy", "b.sgy"}));
    QCOMPARE(view.entries(), view.labels());
    // The existing a.sgy tab is made current and its entry checked.
    QCOMPARE(view.currentLabel(), QStringLiteral("a.sgy"));
    QCOMPARE(view.checkedEntries(), QList<int> {0});
}

void TestMainWindow::openingAgainAfterAWriteFollowsTheFile_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<bool>("newTab");
    // Only the tab's own save leaves the tab in use; every other writer makes the second open load
    // a new tab.
    QTest::newRow("this tab's own save") << "own save" << false;
    QTest::newRow("deleted and written anew") << "written anew" << true;
    QTest::newRow("another file renamed over it") << "renamed over" << true;
    QTest::newRow("rewritten in place by another program") << "in place" << true;
}

void TestMainWindow::openingAgainAfterAWriteFollowsTheFile()
{
    QFETCH(QString, writer);
    QFETCH(bool, newTab);
    const QString file = freshFixture(QStringLiteral("rewritten.sgy"));
    MainWindow window;
    WindowView view {window};
    // Cancel answers any question that comes; 615 checks that none came, since a changed-on-disk
    // question on the tab's own save would leave the file unwritten.
    ModalResponder responder(QString(), {QMessageBox::Cancel});
    window.openFile(file);
    // Kept to check afterwards that this tab still shows the file as it loaded it.
    QWidget* first = view.tabs()->widget(0);

    // Each writer leaves the first trace numbered 777.
    if (writer == "own save") {
        // Column 0 holds TR_NO, as firstTraceNumberInFile after a save confirms elsewhere.
        QVERIFY(tableOf(first)->setData(tableOf(first)->index(0, 0), 777));
        view.action("actionSave")->trigger();
    } else if (writer == "in place") {
        QVERIFY(writeAsAnotherProgram(file, firstTraceNumberOffset, traceNumber777));
    } else {
        QByteArray bytes = readAll(file);
        // Same-size replacement in a copy held in memory, so the file written back differs only in
        // the first trace number.
        bytes.replace(int(firstTraceNumberOffset), traceNumber777.size(), traceNumber777);
        if (writer == "written anew") {
            QVERIFY(QFile::remove(file));
            // A new file under the same name.
            QVERIFY(writeFile(file, bytes));
        } else {
            const QString other = file + QStringLiteral(".new");
            QVERIFY(writeFile(other, bytes));
            // rename() puts the other file in place under this name, replacing the one the tab
            // loaded.
            QCOMPARE(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
        }
    }
    // Checks the precondition: each writer really left 777 on disk before the second open.
    QCOMPARE(firstTraceNumberInFile(file), 777u);

    // Opening the same path again after the write.
    window.openFile(file);

    QCOMPARE(view.tabs()->count(), newTab ? 2 : 1);
    QCOMPARE(view.tabs()->currentIndex(), view.tabs()->count() - 1);
    QAbstractItemModel* shown = tableOf(view.tabs()->currentWidget());
    // Whether the tab is reused or new, the current one must show the file as it now is.
    QCOMPARE(shown->data(shown->index(0, 0)).toInt(), 777);
    // The first tab goes on showing the file it loaded.
    if (newTab)
        QCOMPARE(tableOf(first)->data(tableOf(first)->index(0, 0)).toInt(), 1);
    QVERIFY(responder.messages.isEmpty());
}

void TestMainWindow::editsThroughTwoHardLinksLandInTheOneFile()
{
    // Two names for one file, made from a fresh copy so that the saves below leave a.sgy alone.
    const QString file = freshFixture(QStringLiteral("linked.sgy"));
    const QString link = path("linked-too.sgy");
    QFile::remove(link);
    QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(link).constData()), 0);
    MainWindow window;
    WindowView view {window};
    ModalResponder responder(QString(), {QMessageBox::Cancel});

    window.openFile(file);
    // Kept across the second open; it stays valid because that open makes no new tab, as the count
    // check shows.
    QAbstractItemModel* table = tableOf(view.tabs()->widget(0));
    QVERIFY(table->setData(table->index(0, 0), 4242));
    view.action("actionSave")->trigger();
    // Opened by its other name, the file is the tab that just saved it: the next edit goes on
    // top of the first one instead of into a stale copy of the record.
    window.openFile(link);
    QCOMPARE(view.tabs()->count(), 1);
    // SRC_X of the same first trace, a field the first edit left alone.
    QVERIFY(table->setData(table->index(0, srcXColumn), -5));
    view.action("actionSave")->trigger();

    QVERIFY(responder.messages.isEmpty());
    TarvelSEG::SEGYReader reader;
    // Loading through the other name reads the same file, which must now hold both edits.
    QVERIFY(reader.loadFromFile(link, false));
    QCOMPARE(reader.traceHeadersRef().first()->TR_NO, 4242u);
    QCOMPARE(reader.traceHeadersRef().first()->SRC_X, -5);
}

void TestMainWindow::failedLoadIsAnnouncedAndExportsNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    // Contents that are not a SEG-Y file, one non-empty and one empty.
    QTest::newRow("text file") << QByteArray("root:x:0:0:root:/root:/bin/bash\n");
    QTest::newRow("empty file") << QByteArray();
}

void TestMainWindow::failedLoadIsAnnouncedAndExportsNothing()
{
    QFETCH(QByteArray, content);
    const QString bad = path("passwd");
    {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), qint64(content.size()));
    }
    MainWindow window;
    WindowView view {window};
    window.openFile(path("a.sgy"));
    // A failed load still gets a tab, and it becomes the current one.
    window.openFile(bad);

    QCOMPARE(view.labels(), (QStringList {"a.sgy", "passwd"}));
    QCOMPARE(view.status(), QStringLiteral("File passwd could not be loaded."));
    // The failed tab is current, so the export button and the export actions are off.
    QVERIFY(!view.widget("exportButton")->isEnabled());
    const char* exports[] = {"actionText_header", "actionBinary_header", "actionTrace_headers"};
    for (const char* name : exports)
        QVERIFY2(!view.action(name)->isEnabled(), name);

    // Even when asked directly, the tab writes no file.
    auto* tab = qobject_cast<SEGYFileWidget*>(view.tabs()->widget(1));
    QVERIFY(tab);
    const QString out = path("export.out");
    QFile::remove(out);
    {
        // out is the name handed to the responder; the check below is that nothing appears under
        // it, and the scope ends the responder before that check.
        ModalResponder responder(out);
        tab->exportTextHeader();
        tab->exportBinaryHeader();
        tab->exportTraceHeaders();
        // Gives queued work from the three calls time to run before the file is looked for.
        QTest::qWait(100);
    }
    QVERIFY(!QFile::exists(out));

    // The loaded tab exports as before.
    view.tabs()->setCurrentIndex(0);
    QVERIFY(view.widget("exportButton")->isEnabled());
    for (const char* name : exports)
        QVERIFY2(view.action(name)->isEnabled(), name);
}

void TestMainWindow::exportButtonOpensTheExportMenuBelowIt()
{
    MainWindow window;
    WindowView view {window};
    // Shown and exposed so the button has real screen coordinates for the menu's position.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openFile(path("a.sgy"));
    auto* button = qobject_cast<QToolButton*>(view.widget("exportButton"));
    QVERIFY(button && button->isEnabled());
    QMenu* menu = button->menu();
    QVERIFY(menu);

    // The menu runs its own loop: it is looked at, and closed with Escape, from inside it.
    QPoint shownAt;
    // Polls every 10 ms from inside the menu's own loop, which mouseClick below blocks in until
    // the menu closes.
    QTimer watch;
    connect(&watch, &QTimer::timeout, menu, [&] {
        if (!menu->isVisible())
            return;
        shownAt = menu->pos();
        watch.stop();
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    watch.start(10);
    // Closes the menu after five seconds if the poll never saw it, so a failing test ends instead
    // of hanging; shownAt then stays a null point and the compare below fails.
    QTimer::singleShot(5000, menu, [menu] { menu->close(); });
    QTest::mouseClick(button, Qt::LeftButton);

    // The menu's top-left lies at the button's bottom-left, in global coordinates.
    QCOMPARE(shownAt, button->mapToGlobal(QPoint(0, button->height())));
    QCOMPARE(menu->actions(), (QList<QAction*> {view.action("actionText_header"), view.action("actionBinary_header"),
                                                view.action("actionTrace_headers")}));
    QVERIFY(!menu->isVisible());
}

void TestMainWindow::closingATabRemovesItsEntryAndReleasesIt_data()
{
    // current: the tab made current first; closed: the tab whose close button is pressed.
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("closed");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QString>("currentAfter");
    QTest::newRow("current middle") << 1 << 1 << QStringList {"a.sgy", "c.sgy"} << "c.sgy";
    QTest::newRow("current last") << 2 << 2 << QStringList {"a.sgy", "b.sgy"} << "b.sgy";
    // Closing a tab before the current one keeps c.sgy current even though its index drops.
    QTest::newRow("before the current") << 2 << 0 << QStringList {"b.sgy", "c.sgy"} << "c.sgy";
    QTest::newRow("after the current") << 0 << 2 << QStringList {"a.sgy", "b.sgy"} << "a.sgy";
}

void TestMainWindow::closingATabRemovesItsEntryAndReleasesIt()
{
    QFETCH(int, current);
    QFETCH(int, closed);
    QFETCH(QStringList, remaining);
    QFETCH(QString, currentAfter);
    MainWindow window;
    WindowView view {window};
    for (const char* name : {"a.sgy", "b.sgy", "c.sgy"})
        window.openFile(path(QLatin1String(name)));
    view.tabs()->setCurrentIndex(current);
    // QPointer turns null once its object is deleted, which shows the tab and entry are freed and
    // not just hidden.
    const QPointer<QWidget> tab = view.tabs()->widget(closed);
    const QPointer<QAction> entry = view.tabsMenu()->actions().at(closed);

    // Emitted directly, as a click on the tab's close button would.
    emit view.tabs()->tabCloseRequested(closed);

    QCOMPARE(view.labels(), remaining);
    QCOMPARE(view.entries(), remaining);
    QCOMPARE(view.currentLabel(), currentAfter);
    QCOMPARE(view.checkedEntries(), QList<int> {int(remaining.indexOf(currentAfter))});
    // The closed tab, with its reader and file, and its entry do not linger until exit.
    QTRY_VERIFY(tab.isNull());
    QTRY_VERIFY(entry.isNull());
}

void TestMainWindow::closingTheOnlyTabBringsBackTheDropArea()
{
    MainWindow window;
    WindowView view {window};
    window.openFile(path("a.sgy"));
    // One tab: auto-hide keeps the bar hidden.
    QVERIFY(view.tabs()->tabBar()->isHidden());
    view.action("actionClose_tab")->trigger();
    QCOMPARE(view.tabs()->count(), 0);
    QVERIFY(view.tabs()->isHidden());
    QVERIFY(!view.widget("dropWidget")->isHidden());
    QVERIFY(!view.widget("exportButton")->isEnabled());
    QVERIFY(view.tabsMenu()->actions().isEmpty());
    // A second close with no tab does nothing.
    view.action("actionClose_tab")->trigger();
    QCOMPARE(view.tabs()->count(), 0);
}

void TestMainWindow::triggeringAnEntrySelectsItsTab()
{
    MainWindow window;
    WindowView view {window};
    for (const char* name : {"a.sgy", "b.sgy", "c.sgy"})
        window.openFile(path(QLatin1String(name)));
    view.tabsMenu()->actions().at(0)->trigger();
    QCOMPARE(view.currentLabel(), QStringLiteral("a.sgy"));
    QCOMPARE(view.checkedEntries(), QList<int> {0});
    // The entry of the current tab stays checked when triggered again.
    view.tabsMenu()->actions().at(0)->trigger();
    QCOMPARE(view.currentLabel(), QStringLiteral("a.sgy"));
    QCOMPARE(view.checkedEntries(), QList<int> {0});
}

void TestMainWindow::movedTabTakesItsEntryAlong()
{
    MainWindow window;
    WindowView view {window};
    for (const char* name : {"a.sgy", "b.sgy", "c.sgy"})
        window.openFile(path(QLatin1String(name)));
    // Dragging a tab moves it in the bar; the menu must follow without any call from the test.
    view.tabs()->tabBar()->moveTab(0, 2);
    QCOMPARE(view.labels(), (QStringList {"b.sgy", "c.sgy", "a.sgy"}));
    QCOMPARE(view.entries(), view.labels());
    QCOMPARE(view.currentLabel(), QStringLiteral("c.sgy"));
    // c.sgy stays current at its new index, 1, and the check moves with it.
    QCOMPARE(view.checkedEntries(), QList<int> {1});

    // Entry 2 is now a.sgy's, which shows entries are found by tab, not by the index they had when
    // opened.
    view.tabsMenu()->actions().at(2)->trigger();
    QCOMPARE(view.currentLabel(), QStringLiteral("a.sgy"));
    view.tabs()->tabBar()->moveTab(2, 0);
    QCOMPARE(view.entries(), (QStringList {"a.sgy", "b.sgy", "c.sgy"}));
    QCOMPARE(view.checkedEntries(), QList<int> {0});

    // Closing after a move removes the closed tab's own entry.
    emit view.tabs()->tabCloseRequested(1);
    QCOMPARE(view.entries(), (QStringList {"a.sgy", "c.sgy"}));
    QCOMPARE(view.labels(), view.entries());
}

void TestMainWindow::dragEnterAcceptsOnlyUrls_data()
{
    QTest::addColumn<bool>("withUrls");
    QTest::newRow("file url") << true;
    QTest::newRow("plain text") << false;
}

void TestMainWindow::dragEnterAcceptsOnlyUrls()
{
    QFETCH(bool, withUrls);
    MainWindow window;
    // Owned here, since the event only borrows the data.
    QScopedPointer<QMimeData> data(withUrls ? urlData({QUrl::fromLocalFile(path("a.sgy"))}) : new QMimeData);
    if (!withUrls)
        data->setText(path("a.sgy"));
    QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, data.data(), Qt::LeftButton, Qt::NoModifier);
    // Ignored first, so isAccepted reports only what the window's handler did, whatever state the
    // event was built in.
    event.ignore();
    QCoreApplication::sendEvent(&window, &event);
    QCOMPARE(event.isAccepted(), withUrls);
}

void TestMainWindow::dropOpensLocalFilesOnly()
{
    MainWindow window;
    WindowView view {window};
    // A remote URL and a missing file among two real local files.
    QScopedPointer<QMimeData> data(urlData({QUrl::fromLocalFile(path("b.sgy")), QUrl(QStringLiteral("https://example.com/x.sgy")),
                                            QUrl::fromLocalFile(path("missing.sgy")), QUrl::fromLocalFile(path("a.sgy"))}));
    // A drop reaches the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.data(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    // A drop reaches only a widget that accepted the drag's entry, so this must hold for the drop
    // below to be tested at all.
    QVERIFY(enter.isAccepted());
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, data.data(), Qt::LeftButton, Qt::NoModifier);
    event.ignore();
    QCoreApplication::sendEvent(&window, &event);
    // Only the existing local files open, in the order they were dropped.
    QCOMPARE(view.labels(), (QStringList {"b.sgy", "a.sgy"}));
    QVERIFY(event.isAccepted());
}

void TestMainWindow::progressBarFollowsReportedPercentages_data()
{
    QTest::addColumn<QList<int>>("reports");
    QTest::addColumn<QList<bool>>("shown");
    // 0 shows the bar and 100 hides it.
    QTest::newRow("whole load") << QList<int> {0, 1, 50, 99, 100} << QList<bool> {true, true, true, true, false};
    // Values between 0 and 100 alone do not show it.
    QTest::newRow("middle values alone") << QList<int> {40, 60} << QList<bool> {false, false};
    // -3 shows the bar and 120 hides it.
    QTest::newRow("out of range") << QList<int> {-3, 120} << QList<bool> {true, false};
}

void TestMainWindow::progressBarFollowsReportedPercentages()
{
    QFETCH(QList<int>, reports);
    QFETCH(QList<bool>, shown);
    MainWindow window;
    WindowView view {window};
    for (int i = 0; i < reports.size(); ++i) {
        // Called by name, so a private slot is reached too; false when no such invokable exists,
        // which QVERIFY turns into a failure.
        QVERIFY(QMetaObject::invokeMethod(&window, "onLoadProgress", Q_ARG(int, reports.at(i))));
        QCOMPARE(!view.progressBar()->isHidden(), shown.at(i));
        // The value is checked only for reports within 0 to 100; out of range, only the visibility
        // is.
        if (reports.at(i) >= 0 && reports.at(i) <= 100)
            QCOMPARE(view.progressBar()->value(), reports.at(i));
    }
}

void TestMainWindow::progressBarShowsDuringARealLoad()
{
    MainWindow window;
    WindowView view {window};
    // Each value the bar takes, paired with whether the bar showed at that moment.
    QList<QPair<int, bool>> seen;
    connect(view.progressBar(), &QProgressBar::valueChanged, this,
            [&](int value) { seen << qMakePair(value, !view.progressBar()->isHidden()); });
    window.openFile(path("c.sgy"));
    QVERIFY(seen.size() >= 2);
    // The first value is 0 with the bar shown, the last 100 with it hidden, and at least one
    // change happens in between.
    QCOMPARE(seen.first(), qMakePair(0, true));
    QCOMPARE(seen.last(), qMakePair(100, false));
    QVERIFY(view.progressBar()->isHidden());
    QCOMPARE(view.status(), QStringLiteral("File c.sgy loaded."));
}

void TestMainWindow::saveFollowsTheCurrentTabsEdits()
{
    MainWindow window;
    WindowView view {window};
    window.openFile(path("a.sgy"));
    window.openFile(path("b.sgy"));
    // Tab 1 is b.sgy, the current tab after the two opens.
    auto* table = view.tabs()->widget(1)->findChild<QTableView*>(QStringLiteral("tracesTableView"));
    QVERIFY(table && table->model());
    QVERIFY(table->model()->setData(table->model()->index(0, 0), 4242));
    QVERIFY(view.action("actionSave")->isEnabled());
    // One Discard for each of the two closes below that find edits; 922 checks both were asked.
    ModalResponder discard(QString(), {QMessageBox::Discard, QMessageBox::Discard});

    // Save follows the current tab's edits: off on a.sgy, on again on b.sgy.
    view.tabs()->setCurrentIndex(0);
    QVERIFY(!view.action("actionSave")->isEnabled());
    view.tabs()->setCurrentIndex(1);
    QVERIFY(view.action("actionSave")->isEnabled());
    // Closing b.sgy asks and is answered Discard, so its edit is dropped, not written.
    view.action("actionClose_tab")->trigger();
    QCOMPARE(view.labels(), QStringList {"a.sgy"});
    QVERIFY(!view.action("actionSave")->isEnabled());

    // With the last tab gone there is nothing to save, and Save does nothing.
    table = view.tabs()->widget(0)->findChild<QTableView*>(QStringLiteral("tracesTableView"));
    // Editing the remaining tab turns Save on again, and closing it takes the second Discard.
    QVERIFY(table->model()->setData(table->model()->index(0, 0), 77));
    QVERIFY(view.action("actionSave")->isEnabled());
    view.action("actionClose_tab")->trigger();
    QVERIFY(!view.action("actionSave")->isEnabled());
    // Save with no tab must not reopen or add anything.
    view.action("actionSave")->trigger();
    QCOMPARE(view.tabs()->count(), 0);
    QCOMPARE(discard.messages.size(), 2);
}

void TestMainWindow::saveThatWritesEverythingEndsTheModifiedState()
{
    const QString file = freshFixture(QStringLiteral("saved.sgy"));
    MainWindow window;
    WindowView view {window};
    window.openFile(file);
    auto* tab = qobject_cast<SEGYFileWidget*>(view.tabs()->widget(0));
    QVERIFY(tableOf(tab)->setData(tableOf(tab)->index(0, 0), 4242));
    QVERIFY(view.action("actionSave")->isEnabled());

    // A failed save keeps the edits, the modified state and Save.
    const QString aside = file + QStringLiteral(".aside");
    // A directory in the file's place makes the write fail.
    QVERIFY(QFile::rename(file, aside));
    QVERIFY(QDir().mkdir(file));
    {
        ModalResponder responder;
        view.action("actionSave")->trigger();
        // The one message is the failed save's warning.
        QCOMPARE(responder.messages.size(), 1);
    }
    QVERIFY(tab->isModified());
    QVERIFY(view.action("actionSave")->isEnabled());
    // Restored before the second save, which must now succeed.
    QVERIFY(QDir().rmdir(file));
    QVERIFY(QFile::rename(aside, file));

    // Answers nothing in particular; 957 checks that no question came.
    ModalResponder responder;
    view.action("actionSave")->trigger();
    // The edit reached the file.
    QCOMPARE(firstTraceNumberInFile(file), 4242u);
    QVERIFY(!tab->isModified());
    QVERIFY(!view.action("actionSave")->isEnabled());
    // Nothing is left unsaved, so the tab closes without a question.
    view.action("actionClose_tab")->trigger();
    QCOMPARE(view.tabs()->count(), 0);
    QVERIFY(responder.messages.isEmpty());
}

void TestMainWindow::closingWithUnsavedEditsAsksFirst_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveFails");
    // Four ways to close, each with four outcomes: sixteen rows.
    for (const char* way : {"close button", "close tab action", "exit", "window close"}) {
        QTest::addRow("%s, cancel", way) << way << int(QMessageBox::Cancel) << false;
        QTest::addRow("%s, discard", way) << way << int(QMessageBox::Discard) << false;
        QTest::addRow("%s, save", way) << way << int(QMessageBox::Save) << false;
        QTest::addRow("%s, save fails", way) << way << int(QMessageBox::Save) << true;
    }
}

void TestMainWindow::closingWithUnsavedEditsAsksFirst()
{
    QFETCH(QString, way);
    QFETCH(int, answer);
    QFETCH(bool, saveFails);
    const QString file = freshFixture(QStringLiteral("edited.sgy"));
    // Compared at the end when nothing may have been written.
    const QByteArray before = readAll(file);
    MainWindow window;
    WindowView view {window};
    window.openFile(file);
    // b.sgy opened last stays current, so the edited tab is in the background when its close is
    // asked.
    window.openFile(path("b.sgy"));
    auto* edited = qobject_cast<SEGYFileWidget*>(view.tabs()->widget(0));
    QVERIFY(tableOf(edited)->setData(tableOf(edited)->index(0, 0), 4242));
    const QString aside = file + QStringLiteral(".aside");
    // A directory in the file's place makes the Save answer's write fail.
    if (saveFails) {
        QVERIFY(QFile::rename(file, aside));
        QVERIFY(QDir().mkdir(file));
    }

    // The answer to the unsaved-changes question, then Ok for the warning a failed save shows.
    ModalResponder responder(QString(), {QMessageBox::StandardButton(answer), QMessageBox::Ok});
    bool closed = false;
    if (way == "close button") {
        // Closed from the background: the question brings the tab into view.
        emit view.tabs()->tabCloseRequested(0);
        closed = view.labels() == QStringList {"b.sgy"};
    } else if (way == "close tab action") {
        view.tabs()->setCurrentIndex(0);
        view.action("actionClose_tab")->trigger();
        closed = view.labels() == QStringList {"b.sgy"};
    } else if (way == "exit") {
        // Exit counts as done only when it ended the loop with code 0.
        closed = exitThroughTheMenu(window) == 0;
    } else {
        // close() returns whether the window agreed to close.
        closed = window.close();
    }

    // Only Discard or a save that works lets the close go on.
    const bool expectClosed = answer == QMessageBox::Discard || (answer == QMessageBox::Save && !saveFails);
    QCOMPARE(closed, expectClosed);
    QCOMPARE(responder.titles.value(0), QStringLiteral("Unsaved changes"));
    // The question names the edited file, and the message goes into the failure output.
    QVERIFY2(responder.messages.value(0).contains(QStringLiteral("edited.sgy")), qPrintable(responder.messages.value(0)));
    if (saveFails) {
        // The save's own warning, then nothing closes and the edits stay.
        QCOMPARE(responder.messages.size(), 2);
        QVERIFY(responder.messages.at(1).contains(QStringLiteral("could not be written")));
        // Put back before the file's contents are compared below.
        QVERIFY(QDir().rmdir(file));
        QVERIFY(QFile::rename(aside, file));
    } else {
        QCOMPARE(responder.messages.size(), 1);
    }
    if (!closed) {
        QCOMPARE(view.labels(), (QStringList {"edited.sgy", "b.sgy"}));
        // However the close was asked, a refused close leaves the edited tab current.
        QCOMPARE(view.currentLabel(), QStringLiteral("edited.sgy"));
        QVERIFY(edited->isModified());
        QCOMPARE(tableOf(edited)->data(tableOf(edited)->index(0, 0)).toInt(), 4242);
    }
    // A successful save wrote 4242; any other outcome leaves the file byte for byte as before.
    if (answer == QMessageBox::Save && !saveFails)
        QCOMPARE(firstTraceNumberInFile(file), 4242u);
    else
        QCOMPARE(readAll(file), before);
}

void TestMainWindow::leavingAsksOncePerModifiedTab()
{
    const QString first = freshFixture(QStringLiteral("first.sgy"));
    const QString second = freshFixture(QStringLiteral("second.sgy"));
    MainWindow window;
    WindowView view {window};
    window.openFile(first);
    window.openFile(path("b.sgy"));
    window.openFile(second);
    // Tabs 0 and 2 get an edit; b.sgy at 1 stays unedited and must raise no question.
    for (int i : {0, 2}) {
        QAbstractItemModel* model = tableOf(view.tabs()->widget(i));
        QVERIFY(model->setData(model->index(1, 0), 99));
    }

    {
        // Cancelled at the second question: nothing closes.
        ModalResponder responder(QString(), {QMessageBox::Discard, QMessageBox::Cancel});
        QVERIFY(!window.close());
        QCOMPARE(responder.messages.size(), 2);
        // Questions come in tab order, first.sgy before second.sgy.
        QVERIFY(responder.messages.at(0).contains(QStringLiteral("first.sgy")));
        QVERIFY(responder.messages.at(1).contains(QStringLiteral("second.sgy")));
    }
    // The Discard given for the first tab did not close it, since the whole close was cancelled.
    QCOMPARE(view.tabs()->count(), 3);
    {
        // Two Discards, and Exit ends the loop with 0.
        ModalResponder responder(QString(), {QMessageBox::Discard, QMessageBox::Discard});
        QCOMPARE(exitThroughTheMenu(window), 0);
        QCOMPARE(responder.messages.size(), 2);
    }
}

void TestMainWindow::saveAsksBeforeWritingOverAChangeOnDisk_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("changedOnDisk");
    // The answer to the changed-on-disk question, when it comes.
    QTest::addColumn<int>("answer");
    // Unchanged on disk, no question comes; NoButton stands for no answer.
    QTest::newRow("save, file unchanged") << "save" << false << int(QMessageBox::NoButton);
    QTest::newRow("save, changed, cancel") << "save" << true << int(QMessageBox::Cancel);
    QTest::newRow("save, changed, save anyway") << "save" << true << int(QMessageBox::Save);
    QTest::newRow("closing the tab, changed, cancel") << "close tab" << true << int(QMessageBox::Cancel);
    QTest::newRow("closing the tab, changed, save anyway") << "close tab" << true << int(QMessageBox::Save);
    QTest::newRow("closing the window, changed, cancel") << "close window" << true << int(QMessageBox::Cancel);
}

void TestMainWindow::saveAsksBeforeWritingOverAChangeOnDisk()
{
    QFETCH(QString, way);
    QFETCH(bool, changedOnDisk);
    QFETCH(int, answer);
    const QString file = freshFixture(QStringLiteral("changed.sgy"));
    MainWindow window;
    WindowView view {window};
    window.openFile(file);
    auto* tab = qobject_cast<SEGYFileWidget*>(view.tabs()->widget(0));
    QAbstractItemModel* table = tableOf(tab);
    QVERIFY(table->setData(table->index(0, 0), 4242));
    // Another program writes into the textual header, which this tab leaves alone.
    if (changedOnDisk)
        QVERIFY(writeAsAnotherProgram(file, 0, QByteArrayLiteral("NEW")));
    // The file as the other program left it, the base the expected bytes are built from.
    const QByteArray onDisk = readAll(file);

    // Expected questions in order: the unsaved-changes question for the closing ways, then the
    // changed-on-disk one titled "Save".
    QList<QMessageBox::StandardButton> answers;
    QStringList asked;
    if (way != "save") {
        answers << QMessageBox::Save;
        asked << QStringLiteral("Unsaved changes");
    }
    if (changedOnDisk) {
        answers << QMessageBox::StandardButton(answer);
        asked << QStringLiteral("Save");
    }
    ModalResponder responder(QString(), answers);
    bool closed = false;
    if (way == "save") {
        view.action("actionSave")->trigger();
    } else if (way == "close tab") {
        view.action("actionClose_tab")->trigger();
        closed = view.tabs()->count() == 0;
    } else {
        closed = window.close();
    }

    // Compared as a whole list, so an extra or missing question fails too.
    QCOMPARE(responder.titles, asked);
    if (changedOnDisk) {
        const QString question = responder.messages.last();
        QVERIFY2(question.contains(QDir::toNativeSeparators(file)) && question.contains(QStringLiteral("changed on disk")),
                 qPrintable(question));
    }
    // NoButton in the unchanged row counts as written too, since no question stops the save.
    const bool written = answer != QMessageBox::Cancel;
    QCOMPARE(closed, way != "save" && written);
    // Only the edited trace number may differ from what the other program left: its "NEW" survives
    // the save.
    QByteArray expected = onDisk;
    if (written)
        expected.replace(int(firstTraceNumberOffset), traceNumber4242.size(), traceNumber4242);
    // Compared as hex for readable failure output.
    QCOMPARE(readAll(file).toHex(), expected.toHex());
    if (closed)
        return;
    QCOMPARE(tab->isModified(), !written);
    QCOMPARE(view.action("actionSave")->isEnabled(), !written);
    // Either way the table keeps the edit.
    QCOMPARE(table->data(table->index(0, 0)).toInt(), 4242);
    if (!written)
        return;

    // This tab's own write is no change on disk: the next save asks nothing. Written over a change
    // the tab has not seen, the file still holds that change: the next save asks again.
    if (changedOnDisk) {
        // Written over a change the tab has not seen, the next save asks again and is answered
        // Save.
        responder.answers << QMessageBox::Save;
        asked << QStringLiteral("Save");
    }
    // A second edit and save; only this tab's own writes have happened since the first save when
    // the file was unchanged.
    QVERIFY(table->setData(table->index(0, 0), 777));
    view.action("actionSave")->trigger();
    QCOMPARE(responder.titles, asked);
    QCOMPARE(firstTraceNumberInFile(file), 777u);
}

void TestMainWindow::saveOverAnUnseenChangeLeavesItUnseen()
{
    const QString file = freshFixture(QStringLiteral("unseen.sgy"));
    MainWindow window;
    WindowView view {window};
    window.openFile(file);
    QWidget* first = view.tabs()->widget(0);
    QAbstractItemModel* table = tableOf(first);

    // Another program numbers the first trace 777; this tab edits the second and saves over it.
    QVERIFY(writeAsAnotherProgram(file, firstTraceNumberOffset, traceNumber777));
    // Trace 1 is the second trace; the first keeps the TR_NO the tab loaded.
    QVERIFY(table->setData(table->index(1, srcXColumn), -5));
    // Save answers the first changed-on-disk question, Cancel the second.
    ModalResponder responder(QString(), {QMessageBox::Save, QMessageBox::Cancel});
    view.action("actionSave")->trigger();
    // Writing the second trace's header left the other program's 777 in the first.
    QCOMPARE(firstTraceNumberInFile(file), 777u);

    // The tab still shows the first trace as loaded: saving it must not pass without a question.
    QVERIFY(table->setData(table->index(0, srcXColumn), -6));
    view.action("actionSave")->trigger();
    QCOMPARE(responder.titles, (QStringList {"Save", "Save"}));
    QVERIFY2(responder.messages.last().contains(QStringLiteral("changed on disk")), qPrintable(responder.messages.last()));
    // The Cancel kept the other program's number.
    QCOMPARE(firstTraceNumberInFile(file), 777u);

    // Opened again, the file gets a tab that shows it as it is.
    window.openFile(file);
    // The file changed since this tab loaded it, so opening it again makes a second tab.
    QCOMPARE(view.tabs()->count(), 2);
    QAbstractItemModel* shown = tableOf(view.tabs()->currentWidget());
    QCOMPARE(shown->data(shown->index(0, 0)).toInt(), 777);
    // The new tab shows the second trace's saved edit along with the other program's 777.
    QCOMPARE(shown->data(shown->index(1, srcXColumn)).toInt(), -5);
    // The old tab still holds TR_NO 1 as loaded.
    QCOMPARE(table->data(table->index(0, 0)).toInt(), 1);
}

void TestMainWindow::changedOnDiskQuestionSaysWhichHeadersAreWrittenWhole_data()
{
    QTest::addColumn<QVector<int>>("editedTraces");
    QTest::addColumn<bool>("textHeaderEdited");
    // What the question must name, and what it must not.
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("notNamed");

    const QString oneTrace = QStringLiteral("the edited trace header (240 bytes)");
    const QString textHeader = QStringLiteral("the edited textual header (3200 bytes)");
    // One trace takes the singular wording, with no count.
    QTest::newRow("one trace header") << QVector<int>{3} << false << QStringList{oneTrace}
                                      << QStringList{QStringLiteral("textual")};
    // Three traces, the last being row 39 of 40, take the counted plural.
    QTest::newRow("three trace headers") << QVector<int>{0, 1, 39} << false
                                         << QStringList{QStringLiteral("the 3 edited trace headers (240 bytes each)")}
                                         << QStringList{QStringLiteral("textual")};
    QTest::newRow("the textual header") << QVector<int>{} << true << QStringList{textHeader}
                                        << QStringList{QStringLiteral("trace header")};
    QTest::newRow("two trace headers and the textual header")
        << QVector<int>{5, 6} << true
        << QStringList{QStringLiteral("the 2 edited trace headers (240 bytes each) and ") + textHeader}
        << QStringList{};
}

void TestMainWindow::changedOnDiskQuestionSaysWhichHeadersAreWrittenWhole()
{
    QFETCH(QVector<int>, editedTraces);
    QFETCH(bool, textHeaderEdited);
    QFETCH(QStringList, named);
    QFETCH(QStringList, notNamed);
    const QString file = freshFixture(QStringLiteral("asked.sgy"));
    MainWindow window;
    WindowView view {window};
    window.openFile(file);
    QWidget* tab = view.tabs()->widget(0);
    QAbstractItemModel* table = tableOf(tab);
    for (const int trace : editedTraces)
        QVERIFY(table->setData(table->index(trace, srcXColumn), -7));
    // Row 1 of the text tree, edited in column 0.
    if (textHeaderEdited)
        tab->findChild<QTreeWidget*>(QStringLiteral("textHeaderTreeWidget"))->topLevelItem(1)->setText(0, "C 2 EDITED");
    QVERIFY(writeAsAnotherProgram(file, 0, QByteArrayLiteral("NEW")));
    const QByteArray onDisk = readAll(file);

    // Cancel, so the file is still as the other program left it (1233).
    ModalResponder responder(QString(), {QMessageBox::Cancel});
    view.action("actionSave")->trigger();
    QCOMPARE(responder.titles, QStringList{QStringLiteral("Save")});
    const QString question = responder.messages.last();
    // It says plainly that the headers go in whole, over whatever else changed in them.
    QVERIFY2(question.contains(QStringLiteral("changed on disk")) && question.contains(QStringLiteral("as a whole"))
                 && question.contains(QStringLiteral("is replaced")),
             qPrintable(question));
    for (const QString& text : named)
        QVERIFY2(question.contains(text), qPrintable(question));
    for (const QString& text : notNamed)
        QVERIFY2(!question.contains(text), qPrintable(question));
    QCOMPARE(readAll(file), onDisk);
}

void TestMainWindow::openDialogOpensEveryChosenFileInOrder()
{
    MainWindow window;
    WindowView view {window};
    QString caption;
    // Polls every 20 ms for the dialog, which runs its own loop inside trigger() below.
    QTimer choosing;
    connect(&choosing, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        choosing.stop();
        caption = dialog->windowTitle();
        dialog->setDirectory(dir.path());
        // The line edit of this name belongs to Qt's own dialog widget; quoted names choose
        // several files, in the order typed.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("\"c.sgy\" \"a.sgy\" \"b.sgy\""));
        // Accepts as the dialog's Open button would.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    choosing.start(20);
    // Closes any modal left after twenty seconds, so a failed run ends instead of hanging.
    QTimer::singleShot(20000, this, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    view.action("action_Open")->trigger();
    QCOMPARE(caption, QStringLiteral("Open"));
    // Tabs open in the order the names were typed, not in alphabetical order.
    QCOMPARE(view.labels(), (QStringList {"c.sgy", "a.sgy", "b.sgy"}));
    // The last opened is current.
    QCOMPARE(view.checkedEntries(), QList<int> {2});
}

void TestMainWindow::aboutShowsTitleAndVersion()
{
    MainWindow window;
    QString title, text;
    bool hasIcon = false;
    // Polls for the about box, which runs its own loop inside trigger() below.
    QTimer answering;
    connect(&answering, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        answering.stop();
        title = box->windowTitle();
        text = box->text();
        hasIcon = !box->iconPixmap().isNull();
        // Closes the box as a user's click on Ok would.
        box->button(QMessageBox::Ok)->click();
    });
    answering.start(20);
    WindowView {window}.action("action_About")->trigger();
    QCOMPARE(title, QStringLiteral("About"));
    QCOMPARE(text, QStringLiteral("Orlith SEG-Y Dravik\r\n\r\nVersion: 5.5.89"));
    QVERIFY(hasIcon);
}

void TestMainWindow::logoFollowsTheTheme_data()
{
    QTest::addColumn<QVariant>("theme");
    QTest::addColumn<QString>("image");
    // Only a missing key and the value 1 give the dark logo; 0, other numbers and text give the
    // light one.
    QTest::newRow("missing") << QVariant() << "logo-inline_dark.png";
    QTest::newRow("dark") << QVariant(1) << "logo-inline_dark.png";
    QTest::newRow("light") << QVariant(0) << "logo-inline_light.png";
    QTest::newRow("unknown number") << QVariant(2) << "logo-inline_light.png";
    QTest::newRow("not a number") << QVariant("abc") << "logo-inline_light.png";
}

void TestMainWindow::logoFollowsTheTheme()
{
    QFETCH(QVariant, theme);
    QFETCH(QString, image);
    // An invalid variant writes nothing, and cleanup has cleared the store, so the key is absent.
    if (theme.isValid())
        QSettings(QStringLiteral("TARVEL_Software"), QStringLiteral("Orlith")).setValue(QStringLiteral("General/theme"), theme);
    MainWindow window;
    QLabel* logo = nullptr;
    // The logo is the toolbar label that opens external links; should several do so, the last one
    // found is taken.
    for (QLabel* label : window.findChild<QToolBar*>(QStringLiteral("toolBar"))->findChildren<QLabel*>())
        if (label->openExternalLinks())
            logo = label;
    QVERIFY(logo);
    // The theme picks which image the label's rich text names.
    QVERIFY2(logo->text().contains(QStringLiteral("src=\":/imgs/%1\"").arg(image)), qPrintable(logo->text()));
    QVERIFY(logo->text().startsWith(QStringLiteral("<a href=\"https://")));
}

void TestMainWindow::tabViewsKeepTheirFontUnderTheStyleSheet()
{
    // Set before the window is built; cleanup resets it for the tests that follow.
    qApp->setStyleSheet(Theme::styleSheet(Theme::dark));
    MainWindow window;
    // Shown and exposed so that style sheet polishing takes place as on screen.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openFile(path("a.sgy"));
    QWidget* tab = WindowView {window}.tabs()->widget(0);
    QVERIFY(tab);
    for (const char* name : {"summaryTreeWidget", "binaryHeaderTreeWidget", "textHeaderTreeWidget",
                             "traceHeadersList", "tracesTableView"}) {
        auto* view = tab->findChild<QAbstractItemView*>(QLatin1String(name));
        QVERIFY2(view, name);
        // Applies the style sheet before the font is read, else the font may still be the unstyled
        // one.
        view->ensurePolished();
        // On failure the view's name and full font go into the output.
        QVERIFY2(view->font().family() == QLatin1String("Monospace"), qPrintable(name + (": " + view->font().toString())));
        QCOMPARE(view->font().pointSize(), 10);
    }
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
