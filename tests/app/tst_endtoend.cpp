// The real program on a virtual X display: it starts, shows the file named on its command line,
// and ends cleanly through File > Exit, also while a long load is still running.

#include "segyfixturewriter.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cmath>

namespace {

const QString programPath = QStringLiteral(ORLITH_BINARY_DIR "/app/orlith");
const QString windowTitle = QStringLiteral("Orlith SEG-Y Dravik");
// Every wait below is bounded, so a program that hangs fails the test instead of stalling it.
constexpr int startTimeoutMs = 60000;
constexpr int exitTimeoutMs = 45000;
// Where the window appears on the virtual screen, and its part right of and below the open File menu.
const QRect windowArea(0, 0, 991, 612);
const QRect besideTheFileMenu(200, 150, 791, 450);

// IEEE float samples: a decaying wiggle per trace, so the plot has something to draw.
QByteArray wiggle(int trace, int samples)
{
    QByteArray bytes(samples * 4, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const float value = float(std::sin(i * 0.3 + trace * 0.1) * std::exp(-i * 0.02) * 1000.0);
        quint32 bits;
        memcpy(&bits, &value, sizeof bits);
        qToBigEndian(bits, bytes.data() + i * 4);
    }
    return bytes;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void programShowsTheFileNamedOnTheCommandLine();
    void exitDuringTheCommandLineLoadEndsTheProgram();

private:
    // Starts the program with `arguments` and waits for its window; returns the X window id.
    QString start(QProcess& program, const QStringList& arguments);
    QString runTool(const QString& tool, const QStringList& arguments, int timeoutMs = 15000);
    [[nodiscard]] QImage screenshot();
    // Picks File > Exit from the keyboard.
    void exitThroughMenu(const QString& window);
    void openFileMenu(const QString& window);
    void chooseExitInOpenFileMenu();
    // Counts pixels of `area` (by default the window's) that show the dark theme's text-view background.
    [[nodiscard]] static int viewBackgroundPixels(const QImage& shot, const QRect& area = windowArea);
    [[nodiscard]] static int colourCount(const QImage& shot);

    QTemporaryDir dir;
    QProcess xvfb;
    QString display;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY(dir.isValid());
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), tool);
    QVERIFY2(QFileInfo(programPath).isExecutable(), qPrintable(programPath + " is not built"));

    // Xvfb picks a free display itself and writes its number to the given descriptor. Without
    // -noreset it resets whenever its last client leaves, and a program started during that reset
    // cannot connect.
    xvfb.start(QStringLiteral("Xvfb"),
               {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
    QVERIFY(xvfb.waitForStarted(10000));
    QElapsedTimer waited;
    waited.start();
    while (!xvfb.canReadLine() && waited.elapsed() < 20000)
        xvfb.waitForReadyRead(500);
    display = QStringLiteral(":") + QString::fromLatin1(xvfb.readLine()).trimmed();
    QVERIFY2(display.size() > 1, "Xvfb gave no display");
}

void TestEndToEnd::cleanupTestCase()
{
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        if (!xvfb.waitForFinished(10000))
            xvfb.kill();
        xvfb.waitForFinished(5000);
    }
}

QString TestEndToEnd::runTool(const QString& tool, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(env);
    process.start(tool, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return QString();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString TestEndToEnd::start(QProcess& program, const QStringList& arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The program draws nothing with OpenGL; the X11 GL integration only loads the system's GL
    // driver, which leaks at exit on some machines and so fails the leak check.
    env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(programPath, arguments);
    if (!program.waitForStarted(10000))
        return QString();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < startTimeoutMs && program.state() == QProcess::Running) {
        const QString found = runTool(QStringLiteral("xdotool"), {"search", "--name", "^" + windowTitle + "$"});
        if (!found.isEmpty())
            return found.split(QLatin1Char('\n')).first();
        QTest::qWait(200);
    }
    return QString();
}

QImage TestEndToEnd::screenshot()
{
    const QString file = dir.filePath(QStringLiteral("shot.png"));
    QFile::remove(file);
    runTool(QStringLiteral("import"), {"-window", "root", file});
    return QImage(file);
}

void TestEndToEnd::openFileMenu(const QString& window)
{
    runTool(QStringLiteral("xdotool"), {"windowfocus", "--sync", window});
    runTool(QStringLiteral("xdotool"), {"key", "alt+f"});
    QTest::qWait(300);
}

void TestEndToEnd::chooseExitInOpenFileMenu()
{
    // From the menu's first item, Up wraps round to its last one, Exit.
    runTool(QStringLiteral("xdotool"), {"key", "Up", "Return"});
}

void TestEndToEnd::exitThroughMenu(const QString& window)
{
    openFileMenu(window);
    chooseExitInOpenFileMenu();
}

int TestEndToEnd::viewBackgroundPixels(const QImage& shot, const QRect& area)
{
    const QRgb base = qRgb(45, 49, 53);
    const QRect counted = area.intersected(shot.rect());
    int count = 0;
    for (int y = counted.top(); y <= counted.bottom(); ++y)
        for (int x = counted.left(); x <= counted.right(); ++x)
            count += (shot.pixel(x, y) & 0xFFFFFF) == (base & 0xFFFFFF);
    return count;
}

int TestEndToEnd::colourCount(const QImage& shot)
{
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            colours.insert(shot.pixel(x, y));
    return colours.size();
}

void TestEndToEnd::programShowsTheFileNamedOnTheCommandLine()
{
    SegyFixtureWriter writer;
    writer.format = 5;
    writer.traceCount = 120;
    writer.traceSamples = 200;
    writer.sampleBytes = [](int trace) { return wiggle(trace, 200); };
    const QString file = dir.filePath(QStringLiteral("line 12.sgy"));
    QVERIFY(writer.writeTo(file));

    QMap<QString, QImage> shots;
    for (const QStringList& arguments : {QStringList(), QStringList {file}}) {
        QProcess program;
        const QString window = start(program, arguments);
        QVERIFY2(!window.isEmpty(), "the window did not appear");
        QCOMPARE(runTool(QStringLiteral("xdotool"), {"getwindowname", window}), windowTitle);
        // Screenshots until the window has been painted as expected, or the time is up.
        QImage shot;
        QElapsedTimer waited;
        waited.start();
        do {
            QTest::qWait(500);
            shot = screenshot();
        } while (waited.elapsed() < startTimeoutMs
                 && (colourCount(shot) <= 50 || (!arguments.isEmpty() && viewBackgroundPixels(shot) <= 50000)));
        QVERIFY(!shot.isNull());
        shots.insert(arguments.isEmpty() ? QStringLiteral("empty") : QStringLiteral("file"), shot);
        exitThroughMenu(window);
        const bool ended = program.waitForFinished(exitTimeoutMs);
        if (!ended) {
            program.kill();
            program.waitForFinished(5000);
        }
        QVERIFY2(ended, "the program did not end after File > Exit");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
    shots.value(QStringLiteral("file")).save(QStringLiteral(ORLITH_BINARY_DIR "/endtoend-file.png"));

    // Not blank: a painted window holds many colours (text, icons, frames).
    for (const QImage& shot : shots)
        QVERIFY2(colourCount(shot) > 50, qPrintable(QString::number(colourCount(shot))));
    // The empty window shows the drop area; with the file, the file tab's views fill the window.
    QVERIFY(viewBackgroundPixels(shots.value(QStringLiteral("empty"))) < 2000);
    QVERIFY2(viewBackgroundPixels(shots.value(QStringLiteral("file"))) > 50000,
             qPrintable(QString::number(viewBackgroundPixels(shots.value(QStringLiteral("file"))))));
}

void TestEndToEnd::exitDuringTheCommandLineLoadEndsTheProgram()
{
    // Two million one-byte traces with empty headers, left sparse: quick to write, while the header
    // scan takes seconds even in an optimised build.
    constexpr qint64 traces = 2000000;
    SegyFixtureWriter writer;
    writer.format = 8;
    writer.traceSamples = 1;
    const QString file = dir.filePath(QStringLiteral("long.sgy"));
    QVERIFY(writer.writeTo(file));
    QVERIFY(QFile::resize(file, writer.fileSize() + traces * (240 + 1)));

    QProcess program;
    const QString window = start(program, {file});
    QVERIFY2(!window.isEmpty(), "the window did not appear");
    openFileMenu(window);
    // The file's tab is added only once the load has ended: with the File menu open and the window
    // still showing its drop area, Exit is chosen while the load runs.
    const bool loading = viewBackgroundPixels(screenshot(), besideTheFileMenu) < 2000;
    chooseExitInOpenFileMenu();
    const bool ended = program.waitForFinished(exitTimeoutMs);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    QVERIFY2(loading, "the load had ended before Exit could be chosen: the file is too small to test this");
    QVERIFY2(ended, "File > Exit during the load did not end the program");
    QCOMPARE(program.exitCode(), 0);
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
