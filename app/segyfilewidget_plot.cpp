#include "segyfilewidget.h"

#include "forms/segyfilewidgetform.h"
#include "headerfieldpointcache.h"
#include "segyfieldtables.h"
#include "segytraceheaderfilterproxymodel.h"
#include "segytraceheadertablemodel.h"
#include "theme.h"
#include "vexilabstractaxis.h"
#include "vexilcurve.h"
#include "vexildataseries.h"
#include "vexildataseriesrenderer.h"
#include "vexilmousetracker.h"
#include "vexilwidget.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QPalette>
#include <QPen>
#include <QTableView>

namespace {

enum PlotMode { NoPlot = 0, TraceDataPlot = 1, HeadersPlot = 2 };

// One series drawn by one curve; the curve is the series' child, the series the renderer's.
void addCurveSeries(VexilDataSeriesRenderer* renderer, const QVector<QPointF>& points, const QString& name,
                    const QColor& color)
{
    auto* series = new VexilDataSeries();
    series->setData(points);
    series->setName(name);
    series->setVisible(true);
    auto* curve = new VexilCurve(series);
    curve->setPen(QPen(color, 1), true);
    series->addStyle(curve, -1);
    renderer->addDataSeries(series);
}

// Pure yellow and green vanish on the light theme's white plot area; their dark shades read there.
QColor curveColour(const VexilDataSeriesRenderer* renderer, Qt::GlobalColor onDark, Qt::GlobalColor onLight)
{
    return renderer->plotAreaColor().lightness() > 127 ? QColor(onLight) : QColor(onDark);
}

} // namespace

void SEGYFileWidget::setupPlot(int theme)
{
    renderer = new VexilDataSeriesRenderer(this);
    renderer->setFlag(VexilDataSeriesRenderer::Transposed, true);
    renderer->setFlag(VexilDataSeriesRenderer::AutoFitData, true);
    renderer->setFlag(VexilDataSeriesRenderer::DrawTitle, false);
    renderer->setFlag(VexilDataSeriesRenderer::DrawItems, false);
    renderer->setFlag(VexilDataSeriesRenderer::PadYRange, true);
    renderer->setFlag(VexilDataSeriesRenderer::SymmetricYRange, false);

    renderer->horizontalAxis()->setFlag(VexilAbstractAxis::ShowTitle, false);
    renderer->verticalAxis()->setFlag(VexilAbstractAxis::ShowTitle, true);

    VexilWidget* plot = ui->plotWidget;
    plot->setFlag(VexilWidget::InteractionFlag(VexilWidget::RubberBandZoom | VexilWidget::RubberBandSelection),
                  false);
    plot->setFlag(VexilWidget::InteractionFlag(VexilWidget::ZoomY | VexilWidget::CursorSignals
                                               | VexilWidget::ValueTracking),
                  false);
    plot->setRenderer(renderer);

    renderer->setBackgroundColor(QApplication::palette().brush(QPalette::Current, QPalette::Window).color());

    if (theme == Theme::dark) {
        const QColor foreground(181, 211, 226);
        const QColor grid(44, 44, 44);
        renderer->setPlotAreaColor(QColor(25, 25, 25));
        renderer->setFrameColor(foreground);
        for (VexilAbstractAxis* axis : {renderer->horizontalAxis(), renderer->verticalAxis()}) {
            axis->setAxisPen(QPen(foreground));
            axis->setGridPen(QPen(grid));
        }
        plot->mouseTracker()->setLinePen(QPen(foreground), true);
    }

    // An edit must reach the point cache before the tab's own edit handler redraws the plot from
    // it, so the tab's handler is connected again after the cache.
    const bool editHandlerConnected = disconnect(tableModel, &SegyTraceHeaderTableModel::editingCompleted, this,
                                                 &SEGYFileWidget::onEditingCompleted);
    headerPoints = new HeaderFieldPointCache(tableModel, proxyModel, this);
    if (editHandlerConnected)
        connect(tableModel, &SegyTraceHeaderTableModel::editingCompleted, this, &SEGYFileWidget::onEditingCompleted);
    // Likewise a new row order reaches the cache before the plot is redrawn in it.
    connect(proxyModel, &SegyTraceHeaderFilterProxyModel::rowOrderChanged, this,
            &SEGYFileWidget::onTableRowOrderChanged);
}

void SEGYFileWidget::releasePlotSeries()
{
    if (renderer)
        renderer->clearDataSeries();
    plottedHeaderColumn = -1;
}

void SEGYFileWidget::updatePlot()
{
    if (!renderer)
        return;
    const int mode = ui->plotComboBox->currentIndex();
    ui->plotWidget->setVisible(mode != NoPlot);
    const QModelIndex current = ui->tracesTableView->currentIndex();

    // With every column hidden no row can be mapped to its trace: nothing is plotted.
    const int headerColumn = mode == HeadersPlot && proxyModel->columnCount() > 0
                                 ? qBound(0, proxyModel->mapToSource(proxyModel->index(0, current.column())).column(),
                                          tableModel->columnCount() - 1)
                                 : -1;
    // The same points would draw the same picture: the series, and the zoom on it, stay. A
    // million crossing segments of a sorted table would otherwise be drawn again at every move.
    if (headerColumn >= 0 && headerColumn == plottedHeaderColumn && headerPoints->holds(headerColumn))
        return;
    releasePlotSeries();
    renderer->clearItems();

    if (mode == TraceDataPlot) {
        const int r = current.row();
        if (proxyModel->rowCount() == 0 || r < 0)
            return;
        const int n = tableModel->rowCount();
        const int s = qBound(0, proxyModel->mapToSource(proxyModel->index(r, 0)).row(), n - 1);
        // The title names the current trace even when its samples cannot be shown.
        const QString title = tr("Trace %1").arg(s + 1);
        renderer->setTitle(title);
        renderer->verticalAxis()->setName(title);

        // A file without a binary header, or a trace the scan did not record, has no samples to show.
        const TarvelSEG::SegyBinaryHeader* binary = reader.binaryHeader();
        const QVector<TarvelSEG::SegyTraceHeader*>& traces = reader.traceHeadersRef();
        if (!binary || s >= traces.size() || !traces.at(s))
            return;
        const quint64 count = TarvelSEG::traceSampleCount(*binary, *traces.at(s));
        float* samples = reader.readTraceSamples(s, binary->SAMP_FRMT, count);
        if (!samples)
            return;
        // NaN and infinite samples of a broken file stay in the series: the curve breaks there
        // and the series' extent ignores them, so the rest of the trace is still drawn.
        QVector<QPointF> points(static_cast<int>(count));
        for (int i = 0; i < points.size(); ++i)
            points[i] = QPointF(i, double(samples[i]));
        delete[] samples;

        addCurveSeries(renderer, points, title, curveColour(renderer, Qt::yellow, Qt::darkYellow));
    } else if (headerColumn >= 0) {
        const QString name = TarvelSEG::segyTraceHeaderDescriptions.at(headerColumn);
        renderer->setTitle(name);
        renderer->verticalAxis()->setName(name);
        addCurveSeries(renderer, headerPoints->points(headerColumn), name,
                       curveColour(renderer, Qt::green, Qt::darkGreen));
        plottedHeaderColumn = headerColumn;
    }
}

void SEGYFileWidget::onTableRowOrderChanged()
{
    // Only the Headers plot lists the rows in display order. The current cell keeps its trace
    // through a sort, so the trace plot still shows the right samples and keeps its zoom.
    if (ui->plotComboBox->currentIndex() == HeadersPlot)
        updatePlot();
}

void SEGYFileWidget::on_plotComboBox_currentIndexChanged(int index)
{
    Q_UNUSED(index)
    updatePlot();
}
