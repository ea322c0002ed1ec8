// The plot beside the trace-header table: the current trace's samples, the current field over
// all traces, the mode chooser and the theme's colours.

#include "segyfilewidget.h"

#include "segyfieldtables.h"
#include "segyfixturewriter.h"
#include "vexilabstractaxis.h"
#include "vexilabstractdataseriesstyle.h"
#include "vexildataseries.h"
#include "vexildataseriesrenderer.h"
#include "vexilwidget.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using namespace TarvelSEG;

namespace {

// Binary-header slots of the fixture writer.
constexpr int slotSampleCount = 7;
// Binary-header slot of the fixed-length flag; with it set and a non-zero binary sample count,
// that count applies to every trace.
constexpr int slotFixedLength = 38;
// Trace-header fields (table columns).
constexpr int fieldTraceNumber = 0;
// Column numbers of the trace-header table, used as indices into segyTraceHeaderFields and
// segyTraceHeaderDescriptions too.
constexpr int fieldSourceX = 21;
constexpr int fieldSourceY = 22;
constexpr int fieldSampleCount = 38;
constexpr int fieldUnassigned1 = 90;

// Indices of the plot mode combo box, in its item order.
constexpr int modeNone = 0;
constexpr int modeTraceData = 1;
constexpr int modeHeaders = 2;

// Distinct for every trace and sample, exact in single precision.
float sampleValue(int trace, int i)
{
    // Trace 2, sample 3 gives 203.5; values this small are exact in float, so plotted points
    // compare exactly.
    return float(trace * 100 + i) + 0.5f;
}

QByteArray bigEndianFloats(const QVector<float>& values)
{
    // Four bytes per sample; each float's bit pattern is written big-endian, the byte order SEG-Y
    // format 5 uses.
    QByteArray bytes(values.size() * 4, Qt::Uninitialized);
    for (int i = 0; i < values.size(); ++i) {
        quint32 bits = 0;
        // memcpy takes the float's bits without reading it through an integer pointer.
        std::memcpy(&bits, &values[i], 4);
        qToBigEndian(bits, bytes.data() + 4 * i);
    }
    return bytes;
}

// IEEE samples (format 5); trace t holds stored[t] samples and says nsamples[t] in its header.
SegyFixtureWriter sampleFixture(const QVector<int>& nsamples, const QVector<int>& stored, int binarySamples,
                                int fixedLength)
{
    // nsamples goes into each trace header while stored sets how many samples are written, so a
    // row can make the two disagree.
    SegyFixtureWriter writer;
    writer.format = 5;
    writer.traceCount = nsamples.size();
    writer.binarySamples = binarySamples;
    writer.binaryFields.insert(slotFixedLength, fixedLength);
    // The lambdas capture the vectors by value, so the writer stays usable after this function
    // returns.
    writer.traceHeader = [nsamples](int trace, SegyTraceHeader& header) {
        header.NSAMPLES = quint16(nsamples.at(trace));
    };
    writer.sampleBytes = [stored](int trace) {
        QVector<float> values;
        for (int i = 0; i < stored.at(trace); ++i)
            values.append(sampleValue(trace, i));
        return bigEndianFloats(values);
    };
    return writer;
}

// Sorted ascending these give trace order 1, 3, 0, 4, 2, which the sort tests expect.
const QVector<qint32> sourceX = {30, -10, 50, 20, 40};
// The first unassigned field's two bytes per trace, shown as hexadecimal text.
const QVector<QByteArray> unassigned = {"\x12\x34", QByteArray("\x00\xab", 2), "\x09\x87", QByteArray("\x00\x00", 2),
                                        "\x45\x60"};

// Five traces with SRC_X from sourceX, SRC_Y 0, 10, 20, 30, 40 and two raw bytes at the first
// unassigned field; no samples are set.
SegyFixtureWriter headerFixture()
{
    SegyFixtureWriter writer;
    writer.format = 5;
    writer.traceCount = sourceX.size();
    writer.traceHeader = [](int trace, SegyTraceHeader& header) {
        header.SRC_X = sourceX.at(trace);
        header.SRC_Y = 10 * trace;
        // The bytes go into the header struct at the offset the field table gives for that field.
        std::memcpy(reinterpret_cast<char*>(&header) + segyTraceHeaderFields[fieldUnassigned1].offset,
                    unassigned.at(trace).constData(), 2);
    };
    return writer;
}

} // namespace

// Each test writes a fresh file, opens it in a new SEGYFileWidget and reaches the plot through
// child objects found by name, in the dark theme unless a test sets another.
class TestTracePlot : public QObject
{
    Q_OBJECT

private:
    // Holds the fixture file, which every openTab overwrites, and the redirected settings folder.
    QTemporaryDir dir;

    // One loaded tab and the parts of its plot.
    struct Tab {
        // The tab owns its widget; the other pointers are its children and valid only while it
        // lives.
        std::unique_ptr<SEGYFileWidget> widget;
        VexilDataSeriesRenderer* renderer = nullptr;
        VexilWidget* plot = nullptr;
        QTableView* table = nullptr;
        QComboBox* mode = nullptr;

        [[nodiscard]] QAbstractProxyModel* proxy() const
        {
            // The view's model is a proxy over the trace-header source model, so its rows and
            // columns follow sorting and hidden columns.
            return qobject_cast<QAbstractProxyModel*>(table->model());
        }
        // Makes the cell of trace-header field `field` in display row `row` current.
        void setCurrent(int row, int field) const
        {
            // Source row 0 only serves to find which view column shows the field; a hidden field
            // maps to an invalid index and column -1.
            const int column = proxy()->mapFromSource(proxy()->sourceModel()->index(0, field)).column();
            table->setCurrentIndex(proxy()->index(row, column));
        }
        [[nodiscard]] VexilDataSeries* onlySeries() const
        {
            const QList<VexilDataSeries*> series = renderer->dataSeries();
            // Null unless exactly one series is plotted, so a test expecting one curve fails on
            // none or several.
            return series.size() == 1 ? series.first() : nullptr;
        }
        // Sorts the table as a click on the column header of trace-header field `field` does.
        void clickSort(int field, Qt::SortOrder order) const
        {
            const int column = proxy()->mapFromSource(proxy()->sourceModel()->index(0, field)).column();
            // Goes through the header's sort indicator, as a click does, not through the proxy's
            // sort().
            table->horizontalHeader()->setSortIndicator(column, order);
        }
    };

    // Each rebuild of the plot empties the renderer, then adds the new series.
    static std::unique_ptr<QSignalSpy> watchRefreshes(const Tab& tab)
    {
        // A single rebuild therefore emits hasDataItems twice.
        return std::make_unique<QSignalSpy>(tab.renderer, &VexilAbstractRenderer::hasDataItems);
    }

    static QVector<QPointF> pointsOf(const QVector<double>& xs, const QVector<double>& ys)
    {
        QVector<QPointF> points;
        // Stops at the shorter list.
        for (int i = 0; i < xs.size() && i < ys.size(); ++i)
            points.append(QPointF(xs.at(i), ys.at(i)));
        return points;
    }

    Tab openTab(const SegyFixtureWriter& writer)
    {
        const QString path = dir.filePath(QStringLiteral("plot.sgy"));
        // Every tab reuses one file name, so the previous fixture is removed first.
        QFile::remove(path);
        // A fixture that cannot be written ends the run, since nothing after it could be checked.
        if (!writer.writeTo(path))
            qFatal("cannot write fixture %s", qPrintable(path));
        Tab tab;
        tab.widget = std::make_unique<SEGYFileWidget>();
        tab.widget->openFile(path);
        tab.renderer = tab.widget->findChild<VexilDataSeriesRenderer*>();
        tab.plot = tab.widget->findChild<VexilWidget*>(QStringLiteral("plotWidget"));
        tab.table = tab.widget->findChild<QTableView*>(QStringLiteral("tracesTableView"));
        tab.mode = tab.widget->findChild<QComboBox*>(QStringLiteral("plotComboBox"));
        // Any missing part ends the run here instead of crashing later on a null pointer.
        if (!tab.renderer || !tab.plot || !tab.table || !tab.mode)
            qFatal("file tab without its plot");
        return tab;
    }

    static void setTheme(int theme)
    {
        // Writes the key SettingsStore reads; themeColoursThePlot sets it before opening its tab.
        QSettings(QStringLiteral("TARVEL_Software"), QStringLiteral("Orlith"))
            .setValue(QStringLiteral("General/theme"), theme);
    }

    // Pixels of the plot widget in the curve's colour (antialiased edges included).
    static int curvePixels(VexilWidget* plot, const QColor& colour)
    {
        // RGB32 drops alpha, so pixels are compared by colour alone.
        const QImage image = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // A tolerance under 60 per channel counts antialiased edges too: (230, 230, 20)
                // counts as yellow (255, 255, 0).
                if (std::abs(c.red() - colour.red()) < 60 && std::abs(c.green() - colour.green()) < 60
                    && std::abs(c.blue() - colour.blue()) < 60)
                    ++count;
            }
        }
        return count;
    }

    static void verifyCurvePen(VexilDataSeries* series, const QColor& colour)
    {
        // One style with a 1-pixel cosmetic pen, whose width does not change with zoom.
        QCOMPARE(series->styleCount(), 1);
        const QPen pen = series->style(0)->pen();
        QCOMPARE(pen.color(), colour);
        QCOMPARE(pen.width(), 1);
        QVERIFY(pen.isCosmetic());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QStandardPaths::setTestModeEnabled(true);
        // The widget's settings go to a config subfolder, apart from the fixture file.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    }

    void init()
    {
        // Every test starts in the dark theme, whose curves are yellow and green.
        setTheme(1);
    }

    void cleanup()
    {
        // Cleared series are released with deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void traceDataPlotsTheCurrentTrace_data()
    {
        QTest::addColumn<QVector<int>>("nsamples");
        QTest::addColumn<QVector<int>>("stored");
        QTest::addColumn<int>("binarySamples");
        QTest::addColumn<int>("fixedLength");
        QTest::addColumn<bool>("sortDescending");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("trace");
        QTest::addColumn<int>("count");

        // Row -1 leaves the current cell where loading put it.
        QTest::newRow("new tab shows the first trace")
            << QVector<int>{5, 5, 5} << QVector<int>{5, 5, 5} << 5 << 0 << false << -1 << 0 << 5;
        // Row 1 is trace 1 in file order, whose header says 7 samples.
        QTest::newRow("each trace with its own count")
            << QVector<int>{4, 7, 3} << QVector<int>{4, 7, 3} << 4 << 0 << false << 1 << 1 << 7;
        // With the fixed-length flag set, the binary count 6 wins over the headers' 2 and 9.
        QTest::newRow("fixed length ignores the trace's stale count")
            << QVector<int>{2, 9, 2} << QVector<int>{6, 6, 6} << 6 << 1 << false << 1 << 1 << 6;
        // Trace 1's header says 0 and it stores the binary header's 6 samples, all of which are
        // plotted.
        QTest::newRow("trace without a count holds SAMP_N samples")
            << QVector<int>{3, 0, 5} << QVector<int>{3, 6, 5} << 6 << 0 << false << 1 << 1 << 6;
        // Trace 2 is found only if trace 1 was taken as 6 samples long; it then shows its own 5.
        QTest::newRow("trace after one without a count")
            << QVector<int>{3, 0, 5} << QVector<int>{3, 6, 5} << 6 << 0 << false << 2 << 2 << 5;
        // Descending by trace number puts trace 2 in row 0.
        QTest::newRow("sorted table plots the row's trace")
            << QVector<int>{4, 4, 4} << QVector<int>{4, 4, 4} << 4 << 0 << true << 0 << 2 << 4;
        // With fixed length set but a binary count of 0, each header's own count is used.
        QTest::newRow("fixed length without SAMP_N takes each trace's count")
            << QVector<int>{4, 7, 3} << QVector<int>{4, 7, 3} << 0 << 1 << false << 1 << 1 << 7;
    }

    // Point i must be (i, sample value) of the row's trace, named with the one-based trace number
    // and drawn with a yellow pen.
    void traceDataPlotsTheCurrentTrace()
    {
        QFETCH(QVector<int>, nsamples);
        QFETCH(QVector<int>, stored);
        QFETCH(int, binarySamples);
        QFETCH(int, fixedLength);
        QFETCH(bool, sortDescending);
        QFETCH(int, row);
        QFETCH(int, trace);
        QFETCH(int, count);

        Tab tab = openTab(sampleFixture(nsamples, stored, binarySamples, fixedLength));
        // A new tab starts in trace-data mode.
        QCOMPARE(tab.mode->currentIndex(), modeTraceData);
        QCOMPARE(tab.proxy()->rowCount(), nsamples.size());
        if (sortDescending)
            tab.table->sortByColumn(fieldTraceNumber, Qt::DescendingOrder);
        if (row >= 0)
            tab.setCurrent(row, fieldSampleCount);

        VexilDataSeries* series = tab.onlySeries();
        if (count == 0) {
            QVERIFY(tab.renderer->dataSeries().isEmpty());
            return;
        }
        QVERIFY(series);
        QCOMPARE(series->pointCount(), count);
        const QVector<QPointF> points = series->points();
        for (int i = 0; i < count; ++i)
            QCOMPARE(points.at(i), QPointF(i, double(sampleValue(trace, i))));
        // Titles are one-based: trace index 1 shows as Trace 2.
        const QString title = QStringLiteral("Trace %1").arg(trace + 1);
        QCOMPARE(series->name(), title);
        QCOMPARE(tab.renderer->title()->name(), title);
        QCOMPARE(tab.renderer->verticalAxis()->name(), title);
        verifyCurvePen(series, QColor(Qt::yellow));
    }

    void traceThatCannotBeReadLeavesThePlotEmpty()
    {
        // The last trace's header is whole, its samples are cut short.
        SegyFixtureWriter writer = sampleFixture({4, 4, 4}, {4, 4, 4}, 4, 0);
        // Cutting six bytes removes part of the last trace's 16 bytes of samples but none of its
        // header.
        writer.truncateAt = writer.fileSize() - 6;
        Tab tab = openTab(writer);
        QCOMPARE(tab.proxy()->rowCount(), 3);

        // Row 1 first puts a series on the plot, so an empty plot after row 2 shows the unreadable
        // trace cleared it.
        tab.setCurrent(1, 0);
        tab.setCurrent(2, 0);
        QVERIFY(tab.renderer->dataSeries().isEmpty());
        // The empty plot names the trace that cannot be shown, not the one shown before.
        QCOMPARE(tab.renderer->title()->name(), QStringLiteral("Trace 3"));
        // Going back shows a readable trace again, so the failure leaves no lasting state.
        tab.setCurrent(1, 0);
        QVERIFY(tab.onlySeries());
        QCOMPARE(tab.onlySeries()->pointCount(), 4);
    }

    void nonFiniteSamplesLeaveTheRestOfTheTraceVisible()
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        // Finite values run from -2 to 5; NaN and ±inf still count as points, 12 in all.
        const QVector<float> values = {nan, 1.0f, -2.0f, inf, 3.0f, 5.0f, -inf, 4.0f, nan, 0.5f, 2.0f, 1.0f};
        SegyFixtureWriter writer;
        writer.format = 5;
        writer.traceCount = 2;
        writer.traceSamples = values.size();
        // The first trace holds nothing but NaN.
        writer.sampleBytes = [values, nan](int trace) {
            // Trace 0, shown when the tab opens, has no finite sample, so it must draw no curve
            // pixels.
            return bigEndianFloats(trace == 0 ? QVector<float>(values.size(), nan) : values);
        };
        Tab tab = openTab(writer);
        // The plot paints only once shown: the widget is sized, the last page of tabWidget_2 is
        // made current and the window must be exposed.
        tab.widget->resize(1000, 500);
        auto* pages = tab.widget->findChild<QTabWidget*>(QStringLiteral("tabWidget_2"));
        QVERIFY(pages);
        pages->setCurrentWidget(pages->widget(pages->count() - 1));
        tab.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(tab.widget.get()));
        QVERIFY(tab.onlySeries());
        QCOMPARE(curvePixels(tab.plot, QColor(Qt::yellow)), 0);
        tab.setCurrent(1, 0);

        VexilDataSeries* series = tab.onlySeries();
        QVERIFY(series);
        QCOMPARE(series->pointCount(), values.size());
        // The value range skips non-finite samples, so it holds the finite extremes -2 and 5.
        QCOMPARE(series->minY(), -2.0);
        QCOMPARE(series->maxY(), 5.0);
        const QRectF data = tab.renderer->dataRect();
        // A non-finite sample in the range would give a non-finite or zero-height data rectangle
        // and no visible curve.
        QVERIFY(std::isfinite(data.top()) && std::isfinite(data.bottom()) && data.height() != 0.0);
        QVERIFY(tab.plot->isVisible());
        // More than 50 yellow pixels means the finite stretches between the gaps were drawn.
        QVERIFY2(curvePixels(tab.plot, QColor(Qt::yellow)) > 50, "the curve is not drawn");
    }

    void headersPlotListsTheFieldInDisplayOrder_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("sortField");
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("hideBelow");
        QTest::addColumn<QVector<double>>("xs");
        QTest::addColumn<QVector<double>>("ys");

        // -1 leaves the table unsorted.
        const int none = -1;
        QTest::newRow("unsorted table in file order")
            << fieldSourceX << none << int(Qt::AscendingOrder) << 0 << QVector<double>{0, 1, 2, 3, 4}
            << QVector<double>{30, -10, 50, 20, 40};
        // x is the trace index in display order, y the field: sorted by SRC_X the rows hold traces
        // 1, 3, 0, 4, 2.
        QTest::newRow("sorted by the plotted field")
            << fieldSourceX << fieldSourceX << int(Qt::AscendingOrder) << 0 << QVector<double>{1, 3, 0, 4, 2}
            << QVector<double>{-10, 20, 30, 40, 50};
        // SRC_Y is 10 × trace, so descending gives traces 4 to 0; hiding fields 0 to 20 makes view
        // and source column numbers differ.
        QTest::newRow("sorted by another field, leading columns hidden")
            << fieldSourceX << fieldSourceY << int(Qt::DescendingOrder) << fieldSourceX
            << QVector<double>{4, 3, 2, 1, 0} << QVector<double>{40, 20, 50, -10, 30};
        // Bytes 0x12 0x34 show as the text 1234 and 0x09 0x87 as 0987, read as 987; text holding a
        // hex letter reads as 0.
        QTest::newRow("unassigned field's text read as a decimal number")
            << fieldUnassigned1 << none << int(Qt::AscendingOrder) << 0 << QVector<double>{0, 1, 2, 3, 4}
            << QVector<double>{1234, 0, 987, 0, 4560};
    }

    void headersPlotListsTheFieldInDisplayOrder()
    {
        QFETCH(int, field);
        QFETCH(int, sortField);
        QFETCH(int, order);
        QFETCH(int, hideBelow);
        QFETCH(QVector<double>, xs);
        QFETCH(QVector<double>, ys);

        Tab tab = openTab(headerFixture());
        tab.mode->setCurrentIndex(modeHeaders);
        // Columns are hidden through the field list, which is what hides them for a user.
        auto* fields = tab.widget->findChild<QTreeWidget*>(QStringLiteral("traceHeadersList"));
        QVERIFY(fields);
        // Unchecking the first hideBelow entries hides those columns; for SRC_X at 21 that is
        // fields 0 to 20.
        for (int i = 0; i < hideBelow; ++i)
            fields->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        // sortByColumn takes a view column, so the field is mapped through the proxy first.
        if (sortField >= 0)
            tab.table->sortByColumn(tab.proxy()->mapFromSource(tab.proxy()->sourceModel()->index(0, sortField)).column(),
                                    Qt::SortOrder(order));
        tab.setCurrent(3, field);
        // Fails if the field's column is hidden, since setCurrent then gets column -1.
        QVERIFY(tab.table->currentIndex().isValid());

        VexilDataSeries* series = tab.onlySeries();
        QVERIFY(series);
        QVector<double> shownX;
        QVector<double> shownY;
        for (const QPointF& p : series->points()) {
            shownX.append(p.x());
            shownY.append(p.y());
        }
        QCOMPARE(shownX, xs);
        QCOMPARE(shownY, ys);
        // Series, title and vertical axis all carry the field's description.
        const QString name = segyTraceHeaderDescriptions.at(field);
        QCOMPARE(series->name(), name);
        QCOMPARE(tab.renderer->title()->name(), name);
        QCOMPARE(tab.renderer->verticalAxis()->name(), name);
        verifyCurvePen(series, QColor(Qt::green));
    }

    void headersPlotFollowsEditsAndRowOrder()
    {
        Tab tab = openTab(headerFixture());
        tab.mode->setCurrentIndex(modeHeaders);
        tab.setCurrent(0, fieldSourceX);
        // Reads the one series afresh on each call, so it sees a rebuilt series.
        auto ys = [&tab]() {
            QVector<double> values;
            for (const QPointF& p : tab.onlySeries()->points())
                values.append(p.y());
            return values;
        };
        QCOMPARE(ys(), (QVector<double>{30, -10, 50, 20, 40}));

        // An edited cell is plotted at once, by the refresh that the edit itself triggers.
        QAbstractItemModel* source = tab.proxy()->sourceModel();
        // Trace 2's SRC_X changes from 50 to 7; the table is unsorted, so the value shows in
        // place.
        QVERIFY(source->setData(source->index(2, fieldSourceX), 7, Qt::EditRole));
        QCOMPARE(ys(), (QVector<double>{30, -10, 7, 20, 40}));

        // Moving the current cell within the column keeps the same points.
        tab.setCurrent(4, fieldSourceX);
        QCOMPARE(ys(), (QVector<double>{30, -10, 7, 20, 40}));

        // A new row order shows at once, and stays when the current cell moves.
        tab.table->sortByColumn(fieldSourceX, Qt::DescendingOrder);
        // Descending by SRC_X the traces stand 4, 0, 3, 2, 1 with values 40, 30, 20, 7, -10.
        QCOMPARE(ys(), (QVector<double>{40, 30, 20, 7, -10}));
        tab.setCurrent(1, fieldSourceX);
        QCOMPARE(ys(), (QVector<double>{40, 30, 20, 7, -10}));

        // Another column plots its own field.
        tab.setCurrent(1, fieldTraceNumber);
        // Trace sequence numbers are trace + 1, so in that order the plot shows 5, 1, 4, 3, 2.
        QCOMPARE(ys(), (QVector<double>{5, 1, 4, 3, 2}));
    }

    void headersPlotKeepsItsSeriesAndViewWhileThePointsStay()
    {
        Tab tab = openTab(headerFixture());
        tab.mode->setCurrentIndex(modeHeaders);
        tab.table->sortByColumn(fieldSourceX, Qt::AscendingOrder);
        tab.setCurrent(0, fieldSourceX);
        // QPointer turns null if the series is deleted, so the identity checks cannot be fooled by
        // a reused address.
        const QPointer<VexilDataSeries> series = tab.onlySeries();
        QVERIFY(series);
        // A zoom the user made stays while the current cell moves within the column.
        tab.renderer->zoom(2.0, 1.0, QPointF(40, 40));
        // The transform after zooming by 2 about (40, 40) must survive moves within the column.
        const QTransform zoomed = tab.renderer->dataTransform();
        tab.setCurrent(3, fieldSourceX);
        tab.setCurrent(1, fieldSourceX);
        // The same series object means the plot was not rebuilt at all.
        QCOMPARE(tab.onlySeries(), series.data());
        QCOMPARE(tab.renderer->dataTransform(), zoomed);

        // Another column, another order or another value brings new points.
        tab.setCurrent(1, fieldSourceY);
        QVERIFY(tab.onlySeries() != series.data());
        // Ascending by SRC_X, row 1 is trace 3, whose SRC_Y is 30.
        QCOMPARE(tab.onlySeries()->points().at(1), QPointF(3, 30));
        VexilDataSeries* ofY = tab.onlySeries();
        // Descending by SRC_X the rows hold traces 2, 4, 0, 3, 1.
        tab.table->sortByColumn(fieldSourceX, Qt::DescendingOrder);
        tab.setCurrent(1, fieldSourceY);
        QVERIFY(tab.onlySeries() != ofY);
        // Row 1 is now trace 4, SRC_Y 40.
        QCOMPARE(tab.onlySeries()->points().at(1), QPointF(4, 40));
        VexilDataSeries* descending = tab.onlySeries();
        // Source row 4 is trace 4, so its SRC_Y changes from 40 to 7 and the point at row 1
        // follows.
        QVERIFY(tab.proxy()->sourceModel()->setData(tab.proxy()->sourceModel()->index(4, fieldSourceY), 7));
        QVERIFY(tab.onlySeries() != descending);
        QCOMPARE(tab.onlySeries()->points().at(1), QPointF(4, 7));
    }

    void headersPlotFollowsASortAtOnce_data()
    {
        QTest::addColumn<int>("earlierSortField");
        QTest::addColumn<bool>("byHeaderClick");
        QTest::addColumn<bool>("withCurrentCell");
        QTest::addColumn<QVector<double>>("ys");

        const int none = -1;
        // Sorted by SRC_X the traces stand 1, 3, 0, 4, 2. Without a current cell the plot shows
        // the first field, the trace sequence number (trace + 1).
        const QVector<double> sourceXs{-10, 20, 30, 40, 50};
        const QVector<double> sequenceNumbers{2, 4, 1, 5, 3};
        QTest::newRow("header click") << none << true << true << sourceXs;
        // The proxy then goes through file order first: two layout changes, still one refresh.
        QTest::newRow("header click in a table sorted by another field") << fieldSourceY << true << true << sourceXs;
        // The proxy's own sort(), with no header click, must refresh just the same.
        QTest::newRow("sort by the program") << fieldSourceY << false << true << sourceXs;
        QTest::newRow("header click without a current cell") << fieldSourceY << true << false << sequenceNumbers;
    }

    void headersPlotFollowsASortAtOnce()
    {
        QFETCH(int, earlierSortField);
        QFETCH(bool, byHeaderClick);
        QFETCH(bool, withCurrentCell);
        QFETCH(QVector<double>, ys);

        Tab tab = openTab(headerFixture());
        tab.mode->setCurrentIndex(modeHeaders);
        if (earlierSortField >= 0)
            tab.clickSort(earlierSortField, Qt::DescendingOrder);
        if (withCurrentCell)
            tab.setCurrent(2, fieldSourceX);
        else
            tab.table->setCurrentIndex(QModelIndex());
        // Kept as a source row so the check after the sort is independent of where the row moved;
        // without a current cell both sides are -1.
        const int currentTrace = tab.proxy()->mapToSource(tab.table->currentIndex()).row();
        QVERIFY(tab.onlySeries());
        // Started after the setup, so only refreshes caused by the sort are counted.
        const auto refreshes = watchRefreshes(tab);

        if (byHeaderClick)
            tab.clickSort(fieldSourceX, Qt::AscendingOrder);
        else
            tab.proxy()->sort(fieldSourceX, Qt::AscendingOrder);

        // Exactly one rebuild, however many layout changes the sort caused.
        QCOMPARE(refreshes->count(), 2);
        QVERIFY(tab.onlySeries());
        // x holds the trace indices in the new display order, y the values the data row expects.
        QCOMPARE(tab.onlySeries()->points(), pointsOf({1, 3, 0, 4, 2}, ys));
        // Nothing moved the current cell: it went along with its trace.
        QCOMPARE(tab.proxy()->mapToSource(tab.table->currentIndex()).row(), currentTrace);
    }

    void sortLeavesTheTracePlotAndNoneAlone_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("trace data") << modeTraceData;
        QTest::newRow("none") << modeNone;
    }

    void sortLeavesTheTracePlotAndNoneAlone()
    {
        QFETCH(int, mode);

        Tab tab = openTab(sampleFixture({4, 4, 4}, {4, 4, 4}, 4, 0));
        tab.mode->setCurrentIndex(mode);
        // Row 0 is trace 0 before the sort.
        tab.setCurrent(0, fieldSampleCount);
        const QPointer<VexilDataSeries> series = tab.onlySeries();
        QCOMPARE(series.isNull(), mode == modeNone);
        // The zoom lets the test see whether the sort reset the trace plot's view.
        if (series)
            tab.renderer->zoom(2.0, 1.0, QPointF(40, 40));
        const QTransform view = tab.renderer->dataTransform();
        const auto refreshes = watchRefreshes(tab);

        // Descending by trace number moves trace 0 from row 0 to row 2, the current cell with it.
        tab.clickSort(fieldTraceNumber, Qt::DescendingOrder);

        // The current cell goes along with its trace, so the trace plot has nothing new to show
        // and keeps its series and zoom; None stays empty and hidden.
        QCOMPARE(tab.table->currentIndex().row(), 2);
        // No hasDataItems signal at all: the plot was neither emptied nor rebuilt.
        QCOMPARE(refreshes->count(), 0);
        QCOMPARE(tab.onlySeries(), series.data());
        QCOMPARE(tab.renderer->dataTransform(), view);
        QCOMPARE(tab.plot->isHidden(), mode == modeNone);
        if (mode == modeTraceData)
            QCOMPARE(tab.renderer->title()->name(), QStringLiteral("Trace 1"));
    }

    void headersPlotFollowsTheReSortOfASaveWithoutACurrentCell()
    {
        Tab tab = openTab(headerFixture());
        tab.mode->setCurrentIndex(modeHeaders);
        tab.clickSort(fieldSourceX, Qt::AscendingOrder);
        // Without a current cell the plot shows field 0, the trace sequence numbers.
        tab.table->setCurrentIndex(QModelIndex());
        // An edit leaves the rows where they stand; the reset of a Save sorts them again.
        QAbstractItemModel* source = tab.proxy()->sourceModel();
        // Trace 1 changes from -10 to 45 but keeps its row, so the points still follow the order
        // 1, 3, 0, 4, 2.
        QVERIFY(source->setData(source->index(1, fieldSourceX), 45, Qt::EditRole));
        QCOMPARE(tab.onlySeries()->points(), pointsOf({1, 3, 0, 4, 2}, {2, 4, 1, 5, 3}));

        // Save resets the model, the proxy sorts again, and the plot must follow without a current
        // cell.
        tab.widget->saveChanges();

        QVERIFY(tab.onlySeries());
        // Ascending by SRC_X now: 20 (trace 3), 30 (0), 40 (4), 45 (1), 50 (2); y is trace + 1.
        QCOMPARE(tab.onlySeries()->points(), pointsOf({3, 0, 4, 1, 2}, {4, 1, 5, 2, 3}));
    }

    void sortedHeadersPlotShowsThePolylineOfItsPoints()
    {
        // Enough traces for many points to share a pixel column of the value axis, in an order
        // that sends the polyline across the whole trace axis at nearly every point.
        SegyFixtureWriter writer;
        writer.format = 5;
        writer.traceCount = 3000;
        // Trace 0 gives 0 and trace 1 gives 1910; all values stay below 2003, so 3000 traces must
        // share values.
        writer.traceHeader = [](int trace, SegyTraceHeader& header) { header.SRC_X = (trace * 7919) % 2003; };
        Tab tab = openTab(writer);
        tab.widget->resize(900, 700);
        tab.widget->show();
        auto* pages = tab.widget->findChild<QTabWidget*>(QStringLiteral("tabWidget_2"));
        QVERIFY(pages);
        // The last page is made current so the plot is laid out and can be grabbed.
        pages->setCurrentWidget(pages->widget(pages->count() - 1));
        tab.mode->setCurrentIndex(modeHeaders);
        tab.table->sortByColumn(fieldSourceX, Qt::AscendingOrder);
        tab.setCurrent(0, fieldSourceX);
        // Waiting for exposure gives the plot its real size before the pixels are compared.
        QVERIFY(QTest::qWaitForWindowExposed(tab.widget.get()));
        VexilDataSeries* series = tab.onlySeries();
        QVERIFY(series);
        QCOMPARE(series->pointCount(), 3000);
        QVERIFY(tab.plot->width() > 100 && tab.plot->height() > 100);

        // The grid is drawn over the curve; without it the curve is the top layer of the plot area.
        for (VexilAbstractAxis* axis : {tab.renderer->horizontalAxis(), tab.renderer->verticalAxis()})
            axis->setFlag(VexilAbstractAxis::ShowGrid, false);
        const QImage shown = tab.plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The reference: the same plot without the curve, and the same points stroked over it
        // as one plain polyline through the renderer's own transforms.
        VexilAbstractDataSeriesStyle* curve = series->style(0);
        const QPen pen = curve->pen();
        // The curve is hidden only for this one grab and gets its pen back straight after.
        curve->setPen(QPen(Qt::NoPen), true);
        QImage reference = tab.plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
        curve->setPen(pen, true);
        {
            QPainter painter(&reference);
            // The renderer is transposed, so the reference first translates by the width and
            // rotates 90°, mapping (x, y) to (width − y, x).
            QTransform base;
            base.translate(reference.width(), 0);
            base.rotate(90);
            painter.setWorldTransform(base);
            painter.setClipRect(tab.renderer->plotRect());
            // Combining appends the data transform to the rotation, so points go from data to
            // rotated to image coordinates.
            painter.setWorldTransform(tab.renderer->dataTransform(), true);
            painter.setRenderHint(QPainter::Antialiasing, curve->antialiasing());
            painter.setPen(pen);
            const QVector<QPointF> points = series->points();
            painter.drawPolyline(points.constData(), points.size());
        }
        // Dense columns are drawn as bars and may differ faintly at their ragged ends; inside the
        // band the picture is the same.
        const QRgb full = pen.color().rgb();
        // Within 64 per channel counts as the same colour, allowing for antialiased edges.
        const auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) <= 64 && std::abs(qGreen(a) - qGreen(b)) <= 64
                && std::abs(qBlue(a) - qBlue(b)) <= 64;
        };
        int ink = 0;
        int differing = 0;
        int differingInside = 0;
        // The one-pixel border is skipped so every 3 × 3 neighbourhood lies inside the image.
        for (int y = 1; y + 1 < shown.height(); ++y) {
            for (int x = 1; x + 1 < shown.width(); ++x) {
                // ink counts the curve-coloured pixels of the reference, the curve's size in
                // pixels.
                ink += near(reference.pixel(x, y), full);
                if (near(shown.pixel(x, y), reference.pixel(x, y)))
                    continue;
                ++differing;
                // A differing pixel is inside when it and all eight neighbours are exactly the
                // curve colour in the reference, deep in a dense band.
                bool inside = true;
                for (int dy = -1; dy <= 1 && inside; ++dy) {
                    for (int dx = -1; dx <= 1 && inside; ++dx)
                        inside = reference.pixel(x + dx, y + dy) == full;
                }
                differingInside += inside;
            }
        }
        // More than 2000 curve pixels, none differing inside a band, and at most one in twenty
        // differing anywhere.
        QVERIFY2(ink > 2000, qPrintable(QStringLiteral("%1 pixels of curve").arg(ink)));
        QCOMPARE(differingInside, 0);
        QVERIFY2(differing <= ink / 20, qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(ink)));
    }

    void headersPlotOfAnEmptyOrColumnlessTable()
    {
        // A file whose only trace header is cut short holds no traces.
        SegyFixtureWriter writer = headerFixture();
        writer.traceCount = 1;
        // 3600 bytes are the 3200-byte text header and 400-byte binary header; 100 more leave the
        // 240-byte trace header short.
        writer.truncateAt = 3600 + 100;
        Tab empty = openTab(writer);
        QCOMPARE(empty.proxy()->rowCount(), 0);
        empty.mode->setCurrentIndex(modeHeaders);
        // Even with no rows, the headers mode keeps one empty series named after field 0.
        QVERIFY(empty.onlySeries());
        QCOMPARE(empty.onlySeries()->pointCount(), 0);
        QCOMPARE(empty.onlySeries()->name(), segyTraceHeaderDescriptions.at(0));

        // With every column hidden no row can be mapped to its trace.
        Tab tab = openTab(headerFixture());
        tab.mode->setCurrentIndex(modeHeaders);
        auto* fields = tab.widget->findChild<QTreeWidget*>(QStringLiteral("traceHeadersList"));
        // Unchecking every field leaves the proxy with no columns.
        for (int i = 0; i < fields->topLevelItemCount(); ++i)
            fields->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        QCOMPARE(tab.proxy()->columnCount(), 0);
        // Switching away and back rebuilds the plot with no columns, which must give no series.
        tab.mode->setCurrentIndex(modeTraceData);
        tab.mode->setCurrentIndex(modeHeaders);
        QVERIFY(tab.renderer->dataSeries().isEmpty());
    }

    void noneHidesThePlotAndReleasesTheSeries()
    {
        Tab tab = openTab(sampleFixture({4, 4}, {4, 4}, 4, 0));
        // QPointer shows whether the first series is deleted once deferred deletes run.
        QPointer<VexilDataSeries> first = tab.onlySeries();
        QVERIFY(first);
        QVERIFY(!tab.plot->isHidden());

        tab.mode->setCurrentIndex(modeNone);
        QVERIFY(tab.plot->isHidden());
        QVERIFY(tab.renderer->dataSeries().isEmpty());
        // Flushing deferred deletes shows the series was released, not only taken off the
        // renderer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());

        tab.mode->setCurrentIndex(modeHeaders);
        QVERIFY(!tab.plot->isHidden());
        QVERIFY(tab.onlySeries());
        // Back in trace data the current trace is still trace 0, shown as Trace 1.
        tab.mode->setCurrentIndex(modeTraceData);
        QVERIFY(tab.onlySeries());
        QCOMPARE(tab.onlySeries()->name(), QStringLiteral("Trace 1"));
    }

    void themeColoursThePlot_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QColor>("plotArea");
        QTest::addColumn<QColor>("frame");
        QTest::addColumn<QColor>("axis");
        QTest::addColumn<QColor>("grid");
        QTest::addColumn<int>("gridStyle");
        QTest::addColumn<QColor>("traceCurve");
        QTest::addColumn<QColor>("headerCurve");

        // Light keeps the plot library's colours; only the curves change, to dark yellow and dark
        // green.
        QTest::newRow("light keeps the library's colours, curves dark enough for white")
            << 0 << QColor(Qt::white) << QColor(Qt::black) << QColor(Qt::black) << QColor(Qt::lightGray)
            << int(Qt::DashLine) << QColor(Qt::darkYellow) << QColor(Qt::darkGreen);
        QTest::newRow("dark") << 1 << QColor(25, 25, 25) << QColor(181, 211, 226) << QColor(181, 211, 226)
                              << QColor(44, 44, 44) << int(Qt::SolidLine) << QColor(Qt::yellow)
                              << QColor(Qt::green);
    }

    void themeColoursThePlot()
    {
        QFETCH(int, theme);
        QFETCH(QColor, plotArea);
        QFETCH(QColor, frame);
        QFETCH(QColor, axis);
        QFETCH(QColor, grid);
        QFETCH(int, gridStyle);
        QFETCH(QColor, traceCurve);
        QFETCH(QColor, headerCurve);

        // Set before the tab is opened, so the widget is built with this theme.
        setTheme(theme);
        Tab tab = openTab(sampleFixture({4}, {4}, 4, 0));
        // The renderer must be a direct child of the widget.
        QVERIFY(tab.renderer->parent() == tab.widget.get());
        QVERIFY(tab.renderer->isTransposed());
        QVERIFY(tab.renderer->isAutoFitData());
        QVERIFY(!tab.renderer->isSymmetricYRange());
        // The background follows the application palette's Window colour, whatever theme is set.
        QCOMPARE(tab.renderer->backgroundColor(),
                 QApplication::palette().brush(QPalette::Current, QPalette::Window).color());
        QCOMPARE(tab.renderer->plotAreaColor(), plotArea);
        QCOMPARE(tab.renderer->frameColor(), frame);
        for (VexilAbstractAxis* a : {tab.renderer->horizontalAxis(), tab.renderer->verticalAxis()}) {
            QCOMPARE(a->axisPen().color(), axis);
            QCOMPARE(a->gridPen().color(), grid);
            QCOMPARE(int(a->gridPen().style()), gridStyle);
        }
        // Only the vertical axis shows its title, the trace or field name.
        QVERIFY(!tab.renderer->horizontalAxis()->testFlag(VexilAbstractAxis::ShowTitle));
        QVERIFY(tab.renderer->verticalAxis()->testFlag(VexilAbstractAxis::ShowTitle));

        QVERIFY(tab.onlySeries());
        verifyCurvePen(tab.onlySeries(), traceCurve);
        tab.mode->setCurrentIndex(modeHeaders);
        QVERIFY(tab.onlySeries());
        verifyCurvePen(tab.onlySeries(), headerCurve);
    }
};

QTEST_MAIN(TestTracePlot)
#include "tst_traceplot.moc"
