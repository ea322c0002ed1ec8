// Expression column edit on a million-trace file: CDP_X * 2 + ROWIDX applied to the CDP_X column
// of a loaded tab, evaluated by the evaluator program, and the evaluation alone in this process.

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

#include <cstdio>

namespace {

constexpr int traceCount = 1000000;
const QString expression = QStringLiteral("CDP_X * 2 + ROWIDX");

} // namespace

int main(int argc, char** argv)
{
    bench::preferOffscreenPlatform();
    bench::useBuiltEvaluator();
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("million.sgy"));
    SegyFixtureWriter writer;
    writer.format = 5;
    writer.traceSamples = 1;
    writer.traceCount = traceCount;
    writer.traceHeader = [](int trace, TarvelSEG::SegyTraceHeader& header) {
        header.CDP_X = 500000 + trace % 1000;
        header.CDP_Y = 6200000 - trace % 1000;
    };
    if (!writer.writeTo(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("file: %d traces, %.1f MB\n", traceCount, double(QFileInfo(path).size()) / 1e6);
    const int cdpX = TarvelSEG::segyTraceHeaderMnemonics.indexOf(QStringLiteral("CDP_X"));

    QElapsedTimer timer;
    {
        TarvelSEG::SEGYReader reader;
        if (!reader.loadFromFile(path)) {
            std::fprintf(stderr, "cannot load %s\n", qPrintable(path));
            return 1;
        }
        // The floor: the same evaluation in this process, with no evaluator program between.
        timer.start();
        ExpressionEvaluator evaluator;
        evaluator.setExpression(expression, TarvelSEG::segyTraceHeaderTrMnemonics);
        const QVector<int> used = evaluator.usedVariables();
        const QVector<TarvelSEG::SegyTraceHeader*> records = reader.traceHeaders();
        double sum = 0.0;
        for (int row = 0; row < records.size(); ++row) {
            for (const int column : used)
                evaluator.setValue(column, SegyTraceHeaderTableModel::fieldValue(records.at(row), column, Qt::DisplayRole).toDouble());
            evaluator.setRowIndex(row);
            sum += evaluator.evaluate({});
        }
        const bool computed = evaluator.isValid() && !evaluator.evaluationStopped() && sum > 0.0;
        std::printf("evaluate %s over every trace: %.3f s%s\n", qPrintable(expression), bench::seconds(timer),
                    computed ? "" : " (FAILED)");
    }

    SEGYFileWidget tab;
    tab.openFile(path);
    auto* table = tab.findChild<QTableView*>(QStringLiteral("tracesTableView"));
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(table->model());
    table->setCurrentIndex(proxy->mapFromSource(proxy->sourceModel()->index(0, cdpX)));
    tab.findChild<QToolButton*>(QStringLiteral("traceEditButton"))->click();
    tab.findChild<QLineEdit*>(QStringLiteral("traceEditExpressionLineEdit"))->setText(expression);

    timer.start();
    tab.findChild<QToolButton*>(QStringLiteral("traceEditApplyButton"))->click();
    const double applySeconds = bench::seconds(timer);
    const int last = proxy->sourceModel()->index(traceCount - 1, cdpX).data().toInt();
    const int expected = (500000 + (traceCount - 1) % 1000) * 2 + traceCount - 1;
    std::printf("column edit in the tab (Apply): %.3f s%s\n", applySeconds, last == expected ? "" : " (WRONG RESULT)");
    return 0;
}
