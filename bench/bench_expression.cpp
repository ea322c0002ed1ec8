// Expression column edit on a million-trace file: CDP_X * 2 + ROWIDX applied through the tab's Apply,
// evaluated by the evaluator program and written into the CDP_Y column, against the same evaluation
// in this process (the floor); then the Save of the edited traces. Each run is a process of its own,
// so that every Apply is the first of its program, as a user's first Apply is: a later one in the
// same process would find memory that the one before had already brought in.
// Usage: bench_expression [runs]

#include "benchsupport.h"

#include "segyfilewidget.h"

#include "expression/expressionevaluator.h"
#include "segyfieldtables.h"
#include "segyfixturewriter.h"
#include "segyreader.h"
#include "segytraceheadertablemodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int traceCount = 1000000;
const QString expression = QStringLiteral("CDP_X * 2 + ROWIDX");
const char* const runArgument = "--run";

int cdpXOf(int trace)
{
    return 500000 + trace % 1000;
}

struct RunFigures {
    double apply = 0.0;
    double floor = 0.0;
    double save = 0.0;
    bool right = false;
};

// The floor: the same evaluation in this process, with no evaluator program between; false when
// it did not compute.
bool evaluateInProcess(const QVector<TarvelSEG::SegyTraceHeader*>& records)
{
    ExpressionEvaluator evaluator;
    evaluator.setExpression(expression, TarvelSEG::segyTraceHeaderTrMnemonics);
    const QVector<int> used = evaluator.usedVariables();
    double sum = 0.0;
    for (int row = 0; row < records.size(); ++row) {
        for (const int column : used)
            evaluator.setValue(column, SegyTraceHeaderTableModel::fieldValue(records.at(row), column, Qt::DisplayRole).toDouble());
        evaluator.setRowIndex(row);
        sum += evaluator.evaluate({});
    }
    return evaluator.isValid() && !evaluator.evaluationStopped() && sum > 0.0;
}

// One run in this process: the file opened in a tab, the floor, the Apply and the save.
RunFigures runOnce(const QString& path)
{
    SEGYFileWidget tab;
    tab.openFile(path);
    auto* model = tab.findChild<SegyTraceHeaderTableModel*>();
    auto* table = tab.findChild<QTableView*>(QStringLiteral("tracesTableView"));
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(table->model());
    // The result goes into another column than the one it reads, so every run computes the same.
    const int cdpY = TarvelSEG::segyTraceHeaderMnemonics.indexOf(QStringLiteral("CDP_Y"));
    const int last = traceCount - 1;

    RunFigures figures;
    QElapsedTimer timer;
    timer.start();
    const bool computed = evaluateInProcess(model->records());
    figures.floor = bench::seconds(timer);

    table->setCurrentIndex(proxy->mapFromSource(model->index(0, cdpY)));
    tab.findChild<QToolButton*>(QStringLiteral("traceEditButton"))->click();
    tab.findChild<QLineEdit*>(QStringLiteral("traceEditExpressionLineEdit"))->setText(expression);
    timer.start();
    tab.findChild<QToolButton*>(QStringLiteral("traceEditApplyButton"))->click();
    figures.apply = bench::seconds(timer);
    const bool applied = model->index(last, cdpY).data().toInt() == cdpXOf(last) * 2 + last
                         && model->modifiedRowsInOrder().size() == traceCount;

    timer.start();
    const bool saved = tab.saveChanges();
    figures.save = bench::seconds(timer);
    figures.right = computed && applied && saved;
    return figures;
}

// One run in a process of its own, this program started again; false when it failed.
bool runInChild(const QString& path, RunFigures* figures)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(runArgument), path});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    const QList<QByteArray> numbers = child.readAllStandardOutput().trimmed().split(' ');
    if (numbers.size() != 3)
        return false;
    figures->apply = numbers.at(0).toDouble();
    figures->floor = numbers.at(1).toDouble();
    figures->save = numbers.at(2).toDouble();
    figures->right = true;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreenPlatform();
    bench::useBuiltEvaluator();
    if (argc == 3 && std::strcmp(argv[1], runArgument) == 0) {
        QApplication app(argc, argv);
        const RunFigures figures = runOnce(QString::fromLocal8Bit(argv[2]));
        std::printf("%.6f %.6f %.6f\n", figures.apply, figures.floor, figures.save);
        return figures.right ? 0 : 1;
    }

    const double load = bench::loadAverage();
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("million.sgy"));
    SegyFixtureWriter writer;
    writer.format = 5;
    writer.traceSamples = 1;
    writer.traceCount = traceCount;
    writer.traceHeader = [](int trace, TarvelSEG::SegyTraceHeader& header) {
        header.CDP_X = cdpXOf(trace);
        header.CDP_Y = 6200000 - trace % 1000;
    };
    if (!writer.writeTo(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("file: %d traces, %.1f MB; load average at start %.2f\n", traceCount,
                double(QFileInfo(path).size()) / 1e6, load);
    std::fflush(stdout);

    std::vector<double> applies;
    std::vector<double> floors;
    std::vector<double> ratios;
    std::vector<double> saves;
    for (int run = 1; run <= runs; ++run) {
        RunFigures figures;
        if (!runInChild(path, &figures)) {
            std::printf("run %d: FAILED (a wrong result, a failed save or a crash)\n", run);
            return 1;
        }
        applies.push_back(figures.apply);
        floors.push_back(figures.floor);
        ratios.push_back(figures.apply / figures.floor);
        saves.push_back(figures.save);
        std::printf("run %d: Apply %.3f s, floor %.3f s, ratio %.1f; save after the Apply %.3f s\n", run,
                    figures.apply, figures.floor, ratios.back(), figures.save);
        std::fflush(stdout);
    }
    const double ratio = bench::median(ratios);
    std::printf("column edit in the tab (Apply), median of %d runs: %.3f s; floor (the same evaluation in the "
                "bench's own process) %.3f s; ratio %.1f (goal: at most 4)%s\n",
                runs, bench::median(applies), bench::median(floors), ratio, ratio <= 4.0 ? "" : "  MISSED");
    std::printf("save after the Apply: %.3f s, median of %d runs\n", bench::median(saves), runs);
    return 0;
}
