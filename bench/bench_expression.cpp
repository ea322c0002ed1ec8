// Expression column edit on a million-trace file: CDP_X * 2 + ROWIDX applied through the tab's Apply,
// evaluated by the evaluator program and written into the CDP_Y column, against the same evaluation
// in this process (the floor), round after round so that both see the same load; then the Save of
// the edited traces.
// Usage: bench_expression [rounds]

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
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int traceCount = 1000000;
const QString expression = QStringLiteral("CDP_X * 2 + ROWIDX");

int cdpXOf(int trace)
{
    return 500000 + trace % 1000;
}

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

} // namespace

int main(int argc, char** argv)
{
    const double load = bench::loadAverage();
    bench::preferOffscreenPlatform();
    bench::useBuiltEvaluator();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;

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

    SEGYFileWidget tab;
    tab.openFile(path);
    auto* model = tab.findChild<SegyTraceHeaderTableModel*>();
    auto* table = tab.findChild<QTableView*>(QStringLiteral("tracesTableView"));
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(table->model());
    auto* editButton = tab.findChild<QToolButton*>(QStringLiteral("traceEditButton"));
    auto* expressionField = tab.findChild<QLineEdit*>(QStringLiteral("traceEditExpressionLineEdit"));
    auto* applyButton = tab.findChild<QToolButton*>(QStringLiteral("traceEditApplyButton"));
    // The result goes into another column than the one it reads, so every round computes the same.
    const int cdpY = TarvelSEG::segyTraceHeaderMnemonics.indexOf(QStringLiteral("CDP_Y"));
    const int last = traceCount - 1;
    const int expected = cdpXOf(last) * 2 + last;

    QElapsedTimer timer;
    std::vector<double> applies;
    std::vector<double> floors;
    std::vector<double> ratios;
    bool allRight = true;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        const bool computed = evaluateInProcess(model->records());
        floors.push_back(bench::seconds(timer));

        // Every round edits a tab with no edited row, as the first Apply after opening a file does.
        model->clearModified();
        table->setCurrentIndex(proxy->mapFromSource(model->index(0, cdpY)));
        if (!editButton->isChecked())
            editButton->click();
        expressionField->setText(expression);
        timer.start();
        applyButton->click();
        applies.push_back(bench::seconds(timer));
        const bool right = model->index(last, cdpY).data().toInt() == expected && model->modifiedRows().size() == traceCount;
        allRight = allRight && computed && right;

        ratios.push_back(applies.back() / floors.back());
        std::printf("round %d: Apply %.3f s%s, floor %.3f s%s, ratio %.1f\n", round + 1, applies.back(),
                    right ? "" : " (WRONG RESULT)", floors.back(), computed ? "" : " (FAILED)", ratios.back());
    }
    const double ratio = bench::median(ratios);
    std::printf("column edit in the tab (Apply), median of %d: %.3f s; floor (the same evaluation in this "
                "process) %.3f s; ratio %.1f (goal: at most 4)%s\n",
                rounds, bench::median(applies), bench::median(floors), ratio, ratio <= 4.0 ? "" : "  MISSED");

    timer.start();
    const bool saved = tab.saveChanges();
    std::printf("save after the Apply: %.3f s%s\n", bench::seconds(timer), saved ? "" : " (FAILED)");
    return allRight && saved ? 0 : 1;
}
