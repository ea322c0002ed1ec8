// project
#include "vexildataseries.h"
#include "vexildataseriesrenderer.h"
#include "vexiltraceplotsetup.h"
#include "vexilwidget.h"

// Qt
#include <QApplication>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

// std
#include <cmath>
#include <memory>

namespace {

using Flag = VexilWidget::InteractionFlag;
// Used as the widget's starting flag set. It includes ZoomCapping, since one row clears that bit
// from it to let the wheel zoom out.
constexpr int kDefaultFlags = 0xF7;

// A plot whose geometry is known: no axes and no title, margins of 10, so the
// plot rect is (10, 10, 200, 100) in the renderer's frame; the widget is
// 220 x 120, or 120 x 220 when transposed. Points lie on y = x for x = 0..10,
// so the data rect is (0, 0, 10, 10).
struct Plot {
    // Builds the renderer before the widget gets it, shows the widget and waits for it to be
    // exposed, then adds the series. The default 11 points give x = y = 0, 1, ..., 10.
    explicit Plot(bool transposed, int pointCount = 11)
        : transposed(transposed)
    {
        renderer = new VexilDataSeriesRenderer;
        renderer->setFlag(VexilDataSeriesRenderer::DrawHorizontalAxis
                              | VexilDataSeriesRenderer::DrawVerticalAxis
                              | VexilDataSeriesRenderer::DrawTitle,
                          false);
        if (transposed)
            renderer->setFlag(VexilDataSeriesRenderer::Transposed, true);
        widget.setRenderer(renderer);
        widget.resize(transposed ? QSize(120, 220) : QSize(220, 120));
        widget.show();
        if (!QTest::qWaitForWindowExposed(&widget))
            qWarning("plot window not exposed");

        // Parented to the renderer so that it goes with it.
        series = new VexilDataSeries(renderer);
        QVector<QPointF> points;
        // Point i lies at 10 * i / last on both axes. With pointCount 2 that is just (0, 0) and
        // (10, 10).
        const double last = pointCount - 1;
        for (int i = 0; i < pointCount; ++i)
            points.append(QPointF(10.0 * i / last, 10.0 * i / last));
        series->setData(points);
        renderer->addDataSeries(series);
    }
    // The renderer is deleted in the destructor's body, before the widget member is destroyed.
    ~Plot() { delete renderer; }

    // Where a data point sits on the widget, from the known geometry.
    [[nodiscard]] QPoint widgetPosOf(const QPointF& data) const
    {
        // The plot rect is 200 x 100 over a data range of 10, so x goes 20 pixels per unit and y
        // 10 pixels per unit, flipped. For example, data (2, 7) lands at (50, 40), and transposed
        // at (120 - 40, 50) = (80, 50).
        const QPointF layout(10.0 + 20.0 * data.x(), 10.0 + 10.0 * (10.0 - data.y()));
        if (!transposed)
            return layout.toPoint();
        return QPointF(120.0 - layout.y(), layout.x()).toPoint();
    }

    void send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
    {
        // sendEvent delivers the event at once, so its effects on the widget can be checked as
        // soon as send returns.
        QMouseEvent event(type, pos, widget.mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
    void drag(Qt::MouseButton button, QPoint from, QPoint to, QPoint releaseAt)
    {
        // The press holds the button down, the one move carries it, and the release frees it.
        // releaseAt may differ from to, which lets tests release away from where the move ended.
        send(QEvent::MouseButtonPress, from, button, button);
        send(QEvent::MouseMove, to, Qt::NoButton, button);
        send(QEvent::MouseButtonRelease, releaseAt, button, Qt::NoButton);
    }
    void wheel(QPoint pos, int delta) { wheelOn(widget, pos, delta); }
    // Static, so that it also works on a widget that no Plot owns, as in the deep wheel zoom test.
    // A delta of 120 is one notch of the wheel.
    static void wheelOn(VexilWidget& widget, QPoint pos, int delta)
    {
        QWheelEvent event(QPointF(pos), QPointF(widget.mapToGlobal(pos)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(&widget, &event);
    }
    // The data point the widget reports under a position, through a plain move.
    [[nodiscard]] QPointF dataAt(QPoint pos)
    {
        QSignalSpy moved(&widget, &VexilWidget::mouseCursorMoved);
        // flagsHaveCursorSignals only follows setFlags, and it starts true, so this leaves the
        // flag alone unless setFlags turned it off. Flags changed through widget.setFlag directly
        // are not seen here.
        const bool hadSignals = flagsHaveCursorSignals;
        if (!hadSignals)
            widget.setFlag(VexilWidget::CursorSignals, true);
        send(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
        if (!hadSignals)
            widget.setFlag(VexilWidget::CursorSignals, false);
        // If no mouseCursorMoved arrives, both coordinates come back as NaN, so any near()
        // comparison against them fails.
        return moved.isEmpty() ? QPointF(qQNaN(), qQNaN()) : moved.last().at(0).toPointF();
    }
    void setFlags(int flags)
    {
        // Clears a wide mask of flags first, so the widget ends up with exactly the given flags
        // and none left from before.
        widget.setFlag(Flag(0x7FF), false);
        widget.setFlag(Flag(flags), true);
        flagsHaveCursorSignals = (flags & VexilWidget::CursorSignals) != 0;
    }
    [[nodiscard]] QRectF visibleWindow() const
    {
        // Maps the plot rect back into data, giving the data range currently on screen.
        return renderer->mapScreenToData(renderer->plotRect());
    }

    bool transposed;
    bool flagsHaveCursorSignals = true;
    VexilWidget widget;
    VexilDataSeriesRenderer* renderer = nullptr;
    VexilDataSeries* series = nullptr;
};

bool near(const QPointF& a, const QPointF& b, double tolerance = 0.06)
{
    // Rounding a widget position to a whole pixel moves a point by at most half a pixel. At the
    // Plot's scales that is 0.025 in x and 0.05 in y, both within the default 0.06.
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

bool near(const QRectF& a, const QRectF& b, double tolerance = 0.06)
{
    // Compares the two opposite corners, so both position and size must match within the
    // tolerance.
    return near(a.topLeft(), b.topLeft(), tolerance)
        && near(a.bottomRight(), b.bottomRight(), tolerance);
}

// Equal up to rounding: a billionth of the span, or a few doubles where the span lies far
// from zero.
bool sameSpan(double lo, double hi, double expectedLo, double expectedHi)
{
    const double reach = std::max(std::abs(expectedLo), std::abs(expectedHi));
    // The spacing of doubles at the larger magnitude of the span. Near 1e12 it is 2^-13, about
    // 1.2e-4; near 1999 it is 2^-42.
    const double resolution = std::nextafter(reach, qInf()) - reach;
    // For 0..1999, 1e-9 * 1999, about 2e-6, wins. For 1e12..1e12 + 1999, four doubles, about
    // 4.9e-4, win, since 2e-6 is below what the values can resolve there.
    const double tolerance = std::max(1e-9 * (expectedHi - expectedLo), 4 * resolution);
    return std::abs(lo - expectedLo) <= tolerance && std::abs(hi - expectedHi) <= tolerance;
}

QByteArray describe(const QPointF& p)
{
    // Enough digits to tell values far from zero apart.
    return QByteArray::number(p.x(), 'g', 15) + ", " + QByteArray::number(p.y(), 'g', 15);
}

QByteArray describe(const QRectF& r)
{
    return describe(r.topLeft()) + " to " + describe(r.bottomRight());
}

// A paint device that keeps the texts painted on it and where they went; it draws nothing.
class TextRecorder : public QPaintDevice
{
public:
    struct Text {
        QString text;
        QPointF at;
    };

    // Reports this size as its width and height, so a painter on it lays text out as it would on a
    // widget of the same size.
    explicit TextRecorder(const QSize& size)
        : m_size(size)
    {
    }
    // Returns the member engine through a const method, which is why m_engine is mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    [[nodiscard]] const QVector<Text>& texts() const { return m_engine.texts; }

protected:
    // Reports a 96 dpi device of the given size. The millimetre sizes follow as pixels * 25.4 /
    // 96, for example 300 pixels gives 300 * 254 / 960 = 79 in integer arithmetic.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        // Claims every feature, so QPainter hands the drawing calls straight to the engine. Each
        // drawing call is dropped except text.
        Engine()
            : QPaintEngine(AllFeatures)
        {
        }
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            // Maps the text's position through the painter's current transform, so each entry
            // records where the text lands on the device rather than in the renderer's frame.
            texts.append({item.text(), state->transform().map(p)});
        }
        Type type() const override { return User; }

        QVector<Text> texts;
    };

    mutable Engine m_engine;
    QSize m_size;
};

} // namespace

class TestVexilWidget : public QObject
{
    Q_OBJECT

private slots:
    void cursorSignalsReportTheDataPointUnderTheMouse_data();
    void cursorSignalsReportTheDataPointUnderTheMouse();
    void wheelZoomsAboutTheCursor_data();
    void wheelZoomsAboutTheCursor();
    void deepWheelZoomKeepsTheSampleAxisLabelled_data();
    void deepWheelZoomKeepsTheSampleAxisLabelled();
    void dragPansTheContentWithTheMouse_data();
    void dragPansTheContentWithTheMouse();
    void dragFromOutsidePansOnlyWhilePanningIsArmed_data();
    void dragFromOutsidePansOnlyWhilePanningIsArmed();
    void rubberBandZoomsOrSelects_data();
    void rubberBandZoomsOrSelects();
    void rectangleSelectionReportsTheDraggedDataRect_data();
    void rectangleSelectionReportsTheDraggedDataRect();
    void pointEditingAddsMovesAndDeletesPoints_data();
    void pointEditingAddsMovesAndDeletesPoints();
    void rightReleaseOutsideTheWidgetDeletesNoPoint();
    void pointsBeyondTheBufferIdsCannotBePicked();
    void valueTrackingDrawsTheCrossHairOnlyInsideThePlotArea_data();
    void valueTrackingDrawsTheCrossHairOnlyInsideThePlotArea();
    void doubleClickReportsOnlyInsideWithCursorSignals_data();
    void doubleClickReportsOnlyInsideWithCursorSignals();
    void leavingReportsTheOriginThenTheExit();
    void flagsSwitchTheToolsAndTheEditableSeries();
    void settingTheSameRendererAgainKeepsItReplacingDeletesIt();
    void seriesAddedBeforeTheFirstResizeIsShownWhole_data();
    void seriesAddedBeforeTheFirstResizeIsShownWhole();
};

void TestVexilWidget::cursorSignalsReportTheDataPointUnderTheMouse_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<QPointF>("data");
    QTest::newRow("upright, centre") << false << QPointF(5, 5);
    QTest::newRow("upright, off centre") << false << QPointF(2, 7);
    QTest::newRow("transposed, centre") << true << QPointF(5, 5);
    QTest::newRow("transposed, off centre") << true << QPointF(2, 7);
}

void TestVexilWidget::cursorSignalsReportTheDataPointUnderTheMouse()
{
    QFETCH(bool, transposed);
    QFETCH(QPointF, data);
    Plot plot(transposed);
    // A plain move over the pixel of each data point must report that point within near()'s
    // half-pixel tolerance.
    const QPointF reported = plot.dataAt(plot.widgetPosOf(data));
    QVERIFY2(near(reported, data), describe(reported));
}

void TestVexilWidget::wheelZoomsAboutTheCursor_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("delta");
    QTest::addColumn<double>("zoomX");
    QTest::addColumn<double>("zoomY");
    const int yOnly = VexilWidget::ZoomY | VexilWidget::ZoomCapping | VexilWidget::CursorSignals;
    const int xOnly = VexilWidget::ZoomX | VexilWidget::ZoomCapping | VexilWidget::CursorSignals;
    for (bool transposed : {false, true}) {
        const QByteArray frame = transposed ? "transposed: " : "upright: ";
        // Each notch is expected to scale the data transform by 1.12 on each zooming axis. A delta
        // of 0 counts as a zoom in.
        QTest::newRow(frame + "up zooms both axes in") << transposed << kDefaultFlags << 120 << 1.12 << 1.12;
        QTest::newRow(frame + "delta 0 zooms in") << transposed << kDefaultFlags << 0 << 1.12 << 1.12;
        // With capping, zooming out while the whole data is already shown leaves the scale
        // unchanged at 1.0.
        QTest::newRow(frame + "down at the whole data is capped") << transposed << kDefaultFlags << -120 << 1.0 << 1.0;
        QTest::newRow(frame + "ZoomY alone zooms y") << transposed << yOnly << 120 << 1.0 << 1.12;
        QTest::newRow(frame + "ZoomX alone zooms x") << transposed << xOnly << 120 << 1.12 << 1.0;
        QTest::newRow(frame + "no zoom flag, no zoom") << transposed << int(VexilWidget::CursorSignals) << 120 << 1.0 << 1.0;
    }
    // Without capping, one notch down divides both scales by 1.12.
    QTest::newRow("without capping down zooms out") << false << (kDefaultFlags & ~VexilWidget::ZoomCapping) << -120 << 1 / 1.12 << 1 / 1.12;
}

void TestVexilWidget::wheelZoomsAboutTheCursor()
{
    QFETCH(bool, transposed);
    QFETCH(int, flags);
    QFETCH(int, delta);
    QFETCH(double, zoomX);
    QFETCH(double, zoomY);
    Plot plot(transposed);
    plot.setFlags(flags);
    // (3, 6) is off the plot's centre, so a zoom about the centre instead of the cursor would move
    // the data under it.
    const QPoint cursor = plot.widgetPosOf(QPointF(3, 6));
    const QPointF before = plot.dataAt(cursor);
    const QTransform old = plot.renderer->dataTransform();

    plot.wheel(cursor, delta);

    const QTransform now = plot.renderer->dataTransform();
    // m11 and m22 are the transform's x and y scales, so their ratios across the wheel event are
    // the zoom factors of each axis.
    QVERIFY(qFuzzyCompare(now.m11() / old.m11(), zoomX));
    QVERIFY(qFuzzyCompare(now.m22() / old.m22(), zoomY));
    // Only rows that do not zoom out check that the data point under the cursor stays where it
    // was.
    if (zoomX >= 1.0 && zoomY >= 1.0) {
        const QPointF after = plot.dataAt(cursor);
        QVERIFY2(near(after, before, 1e-6), describe(after));
    }
}

void TestVexilWidget::deepWheelZoomKeepsTheSampleAxisLabelled_data()
{
    // 2,000 traces spread evenly from the first sample value over the width; the wheel sits
    // over the anchor, given as a fraction of the width.
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("anchorFraction");
    // Puts the anchor 922.4 of 1999 units along the range, which falls between two traces rather
    // than on one.
    const double midWay = 922.4 / 1999;
    QTest::newRow("near zero, mid-way") << 0.0 << 1999.0 << midWay;
    QTest::newRow("at zero") << 0.0 << 1999.0 << 0.0;
    QTest::newRow("at 1e6") << 1e6 << 1999.0 << midWay;
    QTest::newRow("at 1e12") << 1e12 << 1999.0 << midWay;
    QTest::newRow("negative, far from zero") << -1e12 - 1999 << 1999.0 << midWay;
    QTest::newRow("tiny width, far from zero") << 1e6 << 1e-5 << midWay;
}

void TestVexilWidget::deepWheelZoomKeepsTheSampleAxisLabelled()
{
    QFETCH(double, first);
    QFETCH(double, width);
    QFETCH(double, anchorFraction);
    const double anchor = first + anchorFraction * width;
    constexpr int kNotches = 2000;
    constexpr int kFirstNotches = 10;
    VexilWidget widget;
    auto renderer = std::make_unique<VexilDataSeriesRenderer>();
    // The series go before the renderer does, as the file tab lets them.
    const auto releaseSeries = qScopeGuard([&] {
        renderer->clearDataSeries();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    setUpAsTracePlot(*renderer, true);
    setUpAsTracePlot(widget, renderer.get(), true);
    QVector<QPointF> headers;
    for (int trace = 0; trace < 2000; ++trace)
        headers.append(QPointF(first + width * trace / 1999, 1000 + (trace * 37) % 250));
    addTracePlotSeries(*renderer, headers, QStringLiteral("Trace sequence number within line"),
                       Qt::green);
    widget.resize(300, 600);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // Painting once lays out and fits the plot, so the transform and plot rect read next are the
    // fitted ones.
    widget.grab();
    const QTransform fitted = renderer->dataTransform();
    const QRectF fittedPlot = renderer->plotRect();

    // The wheel sits over the anchor's sample, mid-way across the plot; transposed, the sample
    // axis runs down the widget.
    const int down = int(std::ceil(fitted.map(QPointF(anchor, 0)).x()));
    // Transposed, renderer y maps to widget x as width - y, so this puts the wheel mid-way across
    // the plot.
    const QPoint wheelAt(widget.width() - int(fittedPlot.center().y()), down);
    // The sample under the pixel the wheel actually uses. The ceil moved it off the exact anchor.
    const double sampleUnderWheel = fitted.inverted().map(QPointF(down, fittedPlot.center().y())).x();
    for (int notch = 1; notch <= kNotches; ++notch) {
        Plot::wheelOn(widget, wheelAt, 120);
        // Paints every 100 notches so that layout changes happen along the way, as they would on
        // screen.
        if (notch % 100 == 0)
            widget.grab();
        // Wherever the data lie, the first notches zoom in as near zero.
        if (notch == kFirstNotches) {
            const double narrowing =
                width / renderer->mapScreenToData(renderer->plotRect()).width();
            // Ten notches should narrow the shown width by 1.12^10, about 3.106, within 1%,
            // whether the data lie near zero, far from it, or span only 1e-5.
            QVERIFY2(std::abs(narrowing / std::pow(1.12, kFirstNotches) - 1) < 0.01,
                     qPrintable(QString::number(narrowing)));
        }
    }
    // One paint settles the label precision, the next shows the layout made for it.
    widget.grab();
    widget.grab();

    const QRectF window = renderer->mapScreenToData(renderer->plotRect());
    // After 2000 notches the window must still contain the sample under the wheel and keep a
    // positive width.
    QVERIFY2(window.left() <= sampleUnderWheel && sampleUnderWheel <= window.right(), describe(window));
    QVERIFY2(window.width() > 0.0, describe(window));
    QSignalSpy repaints(renderer.get(), &VexilAbstractRenderer::repaintNeeded);
    const QTransform deepest = renderer->dataTransform();
    Plot::wheelOn(widget, wheelAt, 120);
    // One more notch leaves the transform exactly as it was and asks for no repaint, so the zoom
    // has stopped at its limit instead of drifting.
    QCOMPARE(renderer->dataTransform(), deepest);
    QCOMPARE(repaints.count(), 0);

    // Both plot dimensions must stay above half their fitted size, so the axis labels have not
    // crowded out the plot.
    QVERIFY2(renderer->plotRect().height() > fittedPlot.height() / 2
                 && renderer->plotRect().width() > fittedPlot.width() / 2,
             describe(renderer->plotRect()) + " after " + describe(fittedPlot));
    TextRecorder recorder(widget.size());
    {
        QPainter painter(&recorder);
        // Renders onto the recorder to collect every label the renderer paints and its device
        // position.
        renderer->renderOn(&recorder, &painter);
    }
    // Transposed, the sample axis labels lie beside the plot, below its top on the device.
    QStringList labels;
    for (const TextRecorder::Text& text : recorder.texts()) {
        if (text.at.y() >= renderer->plotRect().x())
            labels << text.text;
    }
    QVERIFY2(labels.size() >= 2, qPrintable(labels.join(' ')));
    // Turning the labels into a set must not shrink the list, so no two ticks show the same text.
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
    double previous = -qInf();
    for (const QString& label : qAsConst(labels)) {
        bool isNumber = false;
        const double value = label.toDouble(&isNumber);
        // Each label must parse as a number no further than one window width outside the window,
        // which rules out labels stuck at values from before the zoom.
        QVERIFY2(isNumber && window.left() - window.width() <= value
                     && value <= window.right() + window.width(),
                 qPrintable(label + " in " + describe(window)));
        // Drawn along the axis in tick order.
        QVERIFY2(value > previous, qPrintable(labels.join(' ')));
        previous = value;
        const int point = label.indexOf('.');
        // A label may carry at most 9 digits after its decimal point.
        QVERIFY2(point < 0 || label.size() - point - 1 <= 9, qPrintable(label));
    }

    for (int notch = 0; notch < kNotches; ++notch)
        Plot::wheelOn(widget, wheelAt, -120);
    widget.grab();
    // Zooming back out by as many notches must restore the fitted x scale exactly. The shown range
    // must then match the data rect to within sameSpan's rounding.
    QCOMPARE(renderer->dataTransform().m11(), fitted.m11());
    const QRectF shown = renderer->mapScreenToData(renderer->plotRect());
    const QRectF data = renderer->dataRect();
    QVERIFY2(sameSpan(shown.left(), shown.right(), data.left(), data.right())
                 && sameSpan(shown.top(), shown.bottom(), data.top(), data.bottom()),
             describe(shown));
}

void TestVexilWidget::dragPansTheContentWithTheMouse_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("followsX");
    QTest::addColumn<bool>("followsY");
    const int rectSelection = kDefaultFlags | VexilWidget::RectangleSelection;
    const int editing = kDefaultFlags | VexilWidget::PointEditing;
    for (bool transposed : {false, true}) {
        const QByteArray frame = transposed ? "transposed: " : "upright: ";
        QTest::newRow(frame + "left drag") << transposed << kDefaultFlags << int(Qt::LeftButton) << true << true;
        QTest::newRow(frame + "middle drag") << transposed << kDefaultFlags << int(Qt::MiddleButton) << true << true;
        // PanX or PanY alone still takes the left drag, but the rows keep zooming on, since the
        // next row shows that panning without a zoom flag does nothing.
        QTest::newRow(frame + "PanX alone") << transposed << int(VexilWidget::ZoomX | VexilWidget::ZoomY | VexilWidget::PanX) << int(Qt::LeftButton) << true << false;
        QTest::newRow(frame + "PanY alone") << transposed << int(VexilWidget::ZoomX | VexilWidget::ZoomY | VexilWidget::PanY) << int(Qt::LeftButton) << false << true;
    }
    QTest::newRow("no zoom flag, no panning") << false << int(VexilWidget::PanX | VexilWidget::PanY) << int(Qt::LeftButton) << false << false;
    // A left drag with RectangleSelection or PointEditing on is expected to leave the view where
    // it was, while a middle drag still pans.
    QTest::newRow("rectangle selection takes the left drag") << false << rectSelection << int(Qt::LeftButton) << false << false;
    QTest::newRow("rectangle selection leaves the middle drag") << false << rectSelection << int(Qt::MiddleButton) << true << true;
    QTest::newRow("point editing takes the left drag") << false << editing << int(Qt::LeftButton) << false << false;
    QTest::newRow("point editing leaves the middle drag") << false << editing << int(Qt::MiddleButton) << true << true;
}

void TestVexilWidget::dragPansTheContentWithTheMouse()
{
    QFETCH(bool, transposed);
    QFETCH(int, flags);
    QFETCH(int, button);
    QFETCH(bool, followsX);
    QFETCH(bool, followsY);
    Plot plot(transposed);
    // Zoomed in, so that both axes can pan without meeting the data's edges.
    plot.renderer->zoom(2.0, 2.0, QPointF(110, 60), false);
    plot.setFlags(flags);
    const QPoint from = plot.widgetPosOf(QPointF(4.5, 4.5));
    // Upright, 20 and 15 pixels are 1 data unit in x and 1.5 in y.
    const QPoint to = from + QPoint(20, 15);
    const QPointF grabbed = plot.dataAt(from);

    plot.drag(Qt::MouseButton(button), from, to, to);

    // On an axis that pans, the grabbed point should now sit under to. On an axis that does not,
    // it stays under from's coordinate.
    const QPoint end(followsX ? to.x() : from.x(), followsY ? to.y() : from.y());
    const QPointF under = plot.dataAt(end);
    QVERIFY2(near(under, grabbed, 1e-6), describe(under) + " instead of " + describe(grabbed));
}

void TestVexilWidget::dragFromOutsidePansOnlyWhilePanningIsArmed_data()
{
    QTest::addColumn<bool>("releaseInside");
    QTest::addColumn<bool>("pans");
    QTest::newRow("after a release inside") << true << true;
    QTest::newRow("after a release outside") << false << false;
}

void TestVexilWidget::dragFromOutsidePansOnlyWhilePanningIsArmed()
{
    QFETCH(bool, releaseInside);
    QFETCH(bool, pans);
    Plot plot(false);
    plot.renderer->zoom(2.0, 2.0, QPointF(110, 60), false);
    const QPoint inside = plot.widgetPosOf(QPointF(4.5, 4.5));
    const QPoint outside(3, 3);
    const QPoint to = inside + QPoint(20, 15);
    // This first press and release decide whether the later drag from outside pans. A release
    // inside is expected to leave panning armed, and a release outside is expected not to.
    plot.send(QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
    plot.send(QEvent::MouseButtonRelease, releaseInside ? inside : outside, Qt::LeftButton,
              Qt::NoButton);
    // Both readings are taken before the second drag, so they compare the view before and after
    // it.
    const QPointF grabbed = plot.dataAt(inside);
    const QPointF underTarget = plot.dataAt(to);

    // The press is at (3, 3), in the margin outside the plot rect, and the moves then carry the
    // held button into it.
    plot.send(QEvent::MouseButtonPress, outside, Qt::LeftButton, Qt::LeftButton);
    plot.send(QEvent::MouseMove, inside, Qt::NoButton, Qt::LeftButton);
    plot.send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    plot.send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);

    // If it panned, the grabbed point now sits under to. Otherwise the data under to is unchanged.
    QVERIFY(near(plot.dataAt(to), pans ? grabbed : underTarget, 1e-6));
}

void TestVexilWidget::rubberBandZoomsOrSelects_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("drag");
    for (bool transposed : {false, true}) {
        const QByteArray frame = transposed ? "transposed: " : "upright: ";
        QTest::newRow(frame + "zoom") << transposed << false << true;
        QTest::newRow(frame + "selection") << transposed << true << true;
        QTest::newRow(frame + "selection click without drag") << transposed << true << false;
    }
}

void TestVexilWidget::rubberBandZoomsOrSelects()
{
    QFETCH(bool, transposed);
    QFETCH(bool, selection);
    QFETCH(bool, drag);
    Plot plot(transposed);
    if (selection)
        plot.widget.setFlag(VexilWidget::RubberBandSelection, true);
    const QPoint from = plot.widgetPosOf(QPointF(2, 3));
    const QPoint to = drag ? plot.widgetPosOf(QPointF(6, 8)) : from;
    // The data rect between the two corners, normalised. It is empty in width and height for the
    // click row, where to equals from.
    const QRectF expected = QRectF(plot.dataAt(from), plot.dataAt(to)).normalized();
    const QRectF wholeData = plot.visibleWindow();
    QSignalSpy selected(&plot.widget, &VexilWidget::rubberBandSelectionReady);

    // The rubber band is driven with the right button, both for zooming and for selection.
    plot.send(QEvent::MouseButtonPress, from, Qt::RightButton, Qt::RightButton);
    plot.send(QEvent::MouseMove, to, Qt::NoButton, Qt::RightButton);
    if (drag) {
        // The band is painted translucent yellow between the two corners.
        const QImage shown = plot.widget.grab().toImage();
        // Reads the pixel mid-way between the two corners while the button is still held.
        const QColor middle = shown.pixelColor((from + to) / 2);
        QVERIFY2(middle.red() > 240 && middle.green() > 240 && middle.blue() < 200,
                 qPrintable(middle.name()));
    }
    plot.send(QEvent::MouseButtonRelease, to, Qt::RightButton, Qt::NoButton);

    if (selection) {
        // A selection drag emits once with the dragged data rect and leaves the view as it was. A
        // click without a drag emits nothing.
        QCOMPARE(selected.count(), drag ? 1 : 0);
        if (drag) {
            const QRectF r = selected.first().at(0).toRectF().normalized();
            QVERIFY2(near(r, expected), describe(r));
        }
        QVERIFY(near(plot.visibleWindow(), wholeData, 1e-9));
    } else {
        // Without selection, the rubber band zooms the view to exactly the dragged data rect.
        QVERIFY2(near(plot.visibleWindow(), expected), describe(plot.visibleWindow()));
    }
    // In every row the band's width is back to 0 after the release.
    QCOMPARE(plot.widget.rubberBand()->rect().width(), 0.0);
}

void TestVexilWidget::rectangleSelectionReportsTheDraggedDataRect_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("emitted");
    for (bool transposed : {false, true}) {
        const QByteArray frame = transposed ? "transposed: " : "upright: ";
        // Dragged from (7, 2) to (3, 6), so the reported rect is compared after normalising.
        QTest::newRow(frame + "drag") << transposed << QPointF(7, 2) << QPointF(3, 6) << true;
        // Equal y values make the rect zero high in data, yet a selection is still expected. Only
        // a click without movement emits nothing.
        QTest::newRow(frame + "straight line") << transposed << QPointF(2, 4) << QPointF(6, 4) << true;
        QTest::newRow(frame + "click") << transposed << QPointF(2, 4) << QPointF(2, 4) << false;
    }
}

void TestVexilWidget::rectangleSelectionReportsTheDraggedDataRect()
{
    QFETCH(bool, transposed);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(bool, emitted);
    Plot plot(transposed);
    plot.widget.setFlag(VexilWidget::RectangleSelection, true);
    const QPoint pressAt = plot.widgetPosOf(from);
    const QPoint releaseAt = plot.widgetPosOf(to);
    const QRectF expected = QRectF(plot.dataAt(pressAt), plot.dataAt(releaseAt)).normalized();
    QSignalSpy selected(&plot.widget, &VexilWidget::selectionRectangleReady);

    plot.drag(Qt::LeftButton, pressAt, releaseAt, releaseAt);

    QCOMPARE(selected.count(), emitted ? 1 : 0);
    if (emitted) {
        const QRectF r = selected.first().at(0).toRectF();
        QVERIFY2(near(r, expected), describe(r) + " instead of " + describe(expected));
    }
}

void TestVexilWidget::pointEditingAddsMovesAndDeletesPoints_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::newRow("upright") << false;
    QTest::newRow("transposed") << true;
}

void TestVexilWidget::pointEditingAddsMovesAndDeletesPoints()
{
    QFETCH(bool, transposed);
    Plot plot(transposed);
    plot.widget.setFlag(VexilWidget::PointEditing, true);
    // Expected ids: point 5 under its own pixel, and -1 at (5.5, 2), which is off the line y = x,
    // and at (-4, 500), which is off the widget.
    plot.widget.grab(); // paints the selection buffer
    const QPoint onPoint5 = plot.widgetPosOf(QPointF(5, 5));
    QCOMPARE(plot.widget.pointIdAt(onPoint5), 5);
    QCOMPARE(plot.widget.pointIdAt(plot.widgetPosOf(QPointF(5.5, 2))), -1);
    QCOMPARE(plot.widget.pointIdAt(QPoint(-4, 500)), -1);

    // A click where there is no point adds one.
    QSignalSpy added(plot.renderer, &VexilAbstractRenderer::dataAdded);
    const QPoint empty = plot.widgetPosOf(QPointF(5.5, 2));
    plot.send(QEvent::MouseButtonPress, empty, Qt::LeftButton, Qt::LeftButton);
    plot.send(QEvent::MouseButtonRelease, empty, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(added.count(), 1);
    // Index 6 puts the new point at x = 5.5 between points 5 and 6, and the count goes from 11 to
    // 12.
    QCOMPARE(added.first().at(0).toInt(), 6);
    QCOMPARE(plot.series->pointCount(), 12);

    // Pressing on a point and dragging moves it on every move.
    plot.widget.grab();
    QSignalSpy edited(plot.renderer, &VexilAbstractRenderer::dataEdited);
    plot.send(QEvent::MouseButtonPress, onPoint5, Qt::LeftButton, Qt::LeftButton);
    plot.send(QEvent::MouseMove, plot.widgetPosOf(QPointF(5, 7)), Qt::NoButton, Qt::LeftButton);
    plot.send(QEvent::MouseMove, plot.widgetPosOf(QPointF(5, 8)), Qt::NoButton, Qt::LeftButton);
    plot.send(QEvent::MouseButtonRelease, plot.widgetPosOf(QPointF(5, 8)), Qt::LeftButton,
              Qt::NoButton);
    // Each of the two moves sends one dataEdited for point 5, and the last one carries data (5,
    // 8).
    QCOMPARE(edited.count(), 2);
    QCOMPARE(edited.last().at(0).toInt(), 5);
    QVERIFY(near(edited.last().at(1).toPointF(), QPointF(5, 8)));

    // The pressed point is forgotten at the release: a later drag moves nothing.
    plot.send(QEvent::MouseMove, plot.widgetPosOf(QPointF(5, 3)), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(edited.count(), 2);

    // A right release over a point deletes it.
    plot.widget.grab();
    QSignalSpy deleted(plot.renderer, &VexilAbstractRenderer::dataDeleted);
    const QPoint onPoint3 = plot.widgetPosOf(QPointF(3, 3));
    plot.send(QEvent::MouseButtonPress, onPoint3, Qt::RightButton, Qt::RightButton);
    plot.send(QEvent::MouseButtonRelease, onPoint3, Qt::RightButton, Qt::NoButton);
    QCOMPARE(deleted.count(), 1);
    // Point 3 is removed and the count drops from 12 back to 11.
    QCOMPARE(deleted.first().at(0).toInt(), 3);
    QCOMPARE(plot.series->pointCount(), 11);
}

void TestVexilWidget::rightReleaseOutsideTheWidgetDeletesNoPoint()
{
    // Enough points that a made-up pixel value off the image would name a real one.
    Plot plot(false, 20000);
    plot.widget.setFlag(VexilWidget::PointEditing, true);
    plot.widget.grab();
    QSignalSpy deleted(plot.renderer, &VexilAbstractRenderer::dataDeleted);

    const QPoint inside = plot.widgetPosOf(QPointF(5, 5));
    // Each drag presses the right button on a point, moves 10 pixels, and releases right of the
    // widget, above-left of it, or below it.
    for (const QPoint& outside : {QPoint(400, 60), QPoint(-30, -30), QPoint(110, 500)})
        plot.drag(Qt::RightButton, inside, inside + QPoint(0, 10), outside);

    QCOMPARE(deleted.count(), 0);
    QCOMPARE(plot.series->pointCount(), 20000);
}

void TestVexilWidget::pointsBeyondTheBufferIdsCannotBePicked()
{
    // The buffer tells 2^24 points apart; the next one must not read as point 0.
    constexpr int ids = 1 << 24;
    Plot plot(false, 2);
    QVector<QPointF> points(ids + 1, QPointF(0, 0));
    for (int i = 0; i < ids; ++i)
        points[i].setX(i / double(ids));
    points[ids] = QPointF(10, 10);
    plot.series->setData(points);
    // The data changed after the construction-time fit, so the renderer is fitted again before
    // painting the buffer.
    plot.renderer->fitDataToScreen();
    plot.widget.setFlag(VexilWidget::PointEditing, true);
    plot.widget.grab();

    // Some point near the origin is expected to be picked, while the point with index 2^24 must
    // not be pickable at all.
    QVERIFY(plot.widget.pointIdAt(plot.widgetPosOf(QPointF(0, 0))) > 0);
    QCOMPARE(plot.widget.pointIdAt(plot.widgetPosOf(QPointF(10, 10))), -1);
}

void TestVexilWidget::valueTrackingDrawsTheCrossHairOnlyInsideThePlotArea_data()
{
    QTest::addColumn<bool>("transposed");
    QTest::addColumn<bool>("leaveWidget");
    for (bool transposed : {false, true}) {
        const QByteArray frame = transposed ? "transposed: " : "upright: ";
        QTest::newRow(frame + "move into the margin") << transposed << false;
        QTest::newRow(frame + "leave without a move in the margin") << transposed << true;
    }
}

void TestVexilWidget::valueTrackingDrawsTheCrossHairOnlyInsideThePlotArea()
{
    QFETCH(bool, transposed);
    QFETCH(bool, leaveWidget);
    Plot plot(transposed);
    plot.widget.setFlag(VexilWidget::ValueTracking, true);
    // The default tracker draws the vertical line of the renderer's frame,
    // which the transposed plot shows as a horizontal line.
    const QPoint cursor = plot.widgetPosOf(QPointF(7, 2));
    // Cursor at data (7, 2) and a probe level with data y = 9 on the same line. Upright that is
    // (150, 90) and (150, 20); transposed it is (30, 150) and (100, 150).
    const QPoint onLine = transposed ? QPoint(plot.widgetPosOf(QPointF(7, 9)).x(), cursor.y())
                                     : QPoint(cursor.x(), plot.widgetPosOf(QPointF(7, 9)).y());
    // The pixel's colour before any tracking, which the crosshair must give back after leaving.
    const QColor plotArea = plot.widget.grab().toImage().pixelColor(onLine);

    plot.send(QEvent::MouseMove, cursor, Qt::NoButton, Qt::NoButton);
    // Once the cursor moves in, the tracker's line is expected to paint the probe pixel black.
    QCOMPARE(plot.widget.grab().toImage().pixelColor(onLine), QColor(Qt::black));

    if (leaveWidget) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&plot.widget, &leave);
    } else {
        plot.send(QEvent::MouseMove, QPoint(3, 3), Qt::NoButton, Qt::NoButton);
    }
    // Moving into the margin or leaving the widget must both remove the line and restore the
    // original colour.
    QCOMPARE(plot.widget.grab().toImage().pixelColor(onLine), plotArea);
}

void TestVexilWidget::doubleClickReportsOnlyInsideWithCursorSignals_data()
{
    QTest::addColumn<bool>("cursorSignals");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<int>("emitted");
    QTest::newRow("inside with cursor signals") << true << true << 1;
    QTest::newRow("outside with cursor signals") << true << false << 0;
    QTest::newRow("inside without cursor signals") << false << true << 0;
}

void TestVexilWidget::doubleClickReportsOnlyInsideWithCursorSignals()
{
    QFETCH(bool, cursorSignals);
    QFETCH(bool, inside);
    QFETCH(int, emitted);
    // Uses the transposed plot, so the reported point also checks the mapping back through the
    // transposed frame.
    Plot plot(true);
    plot.widget.setFlag(VexilWidget::CursorSignals, cursorSignals);
    QSignalSpy clicked(&plot.widget, &VexilWidget::mouseCursorDoubleClicked);
    // (2, 2) lies in the widget's margin, outside the plot rect.
    const QPoint pos = inside ? plot.widgetPosOf(QPointF(2, 7)) : QPoint(2, 2);
    plot.send(QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(clicked.count(), emitted);
    if (emitted)
        QVERIFY(near(clicked.first().at(0).toPointF(), QPointF(2, 7)));
}

void TestVexilWidget::leavingReportsTheOriginThenTheExit()
{
    Plot plot(false);
    // Clears every flag, including CursorSignals, yet a leave is still expected to report a move.
    plot.setFlags(0);
    QStringList heard;
    connect(&plot.widget, &VexilWidget::mouseCursorMoved, this,
            [&](QPointF p) { heard << QStringLiteral("moved %1,%2").arg(p.x()).arg(p.y()); });
    connect(&plot.widget, &VexilWidget::mouseCursorExited, this,
            [&] { heard << QStringLiteral("exited"); });
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&plot.widget, &leave);
    // The leave reports the data point (0, 0) first and then the exit, in that order.
    QCOMPARE(heard, QStringList({"moved 0,0", "exited"}));
}

void TestVexilWidget::flagsSwitchTheToolsAndTheEditableSeries()
{
    Plot plot(false);
    VexilWidget& widget = plot.widget;
    widget.setFlag(VexilWidget::ZoomY | VexilWidget::CursorSignals | VexilWidget::ValueTracking,
                   false);
    // Clearing ValueTracking disables the mouse tracker, and setting it enables the tracker again.
    QVERIFY(!widget.mouseTracker()->isEnabled());
    widget.setFlag(VexilWidget::ValueTracking, true);
    QVERIFY(widget.mouseTracker()->isEnabled());

    // Switching point editing either way points the renderer at its first series.
    plot.renderer->setEditableSeriesIndex(-1);
    widget.setFlag(VexilWidget::PointEditing, false);
    QCOMPARE(plot.renderer->editableSeriesIndex(), 0);

    // The renderer's series count switches the tracker and the rubber band.
    emit plot.renderer->hasDataItems(false);
    QVERIFY(!widget.mouseTracker()->isEnabled());
    QVERIFY(!widget.rubberBand()->isEnabled());
    emit plot.renderer->hasDataItems(true);
    QVERIFY(widget.mouseTracker()->isEnabled());
    QVERIFY(widget.rubberBand()->isEnabled());
}

void TestVexilWidget::settingTheSameRendererAgainKeepsItReplacingDeletesIt()
{
    VexilWidget widget;
    QPointer<VexilDataSeriesRenderer> first = new VexilDataSeriesRenderer;
    widget.setRenderer(first);
    // Setting the same renderer a second time must not delete it, and the widget still reports it.
    widget.setRenderer(first);
    QVERIFY(!first.isNull());
    QCOMPARE(widget.renderer(), first.data());
    // The first renderer is still connected to the widget, so its signal disables the rubber band.
    emit first->hasDataItems(false);
    QVERIFY(!widget.rubberBand()->isEnabled());

    QPointer<VexilDataSeriesRenderer> second = new VexilDataSeriesRenderer;
    widget.setRenderer(second);
    // Replacing the renderer deletes the old one, which QPointer shows by going null.
    QVERIFY(first.isNull());
    emit second->hasDataItems(true);
    QVERIFY(widget.rubberBand()->isEnabled());

    widget.setRenderer(nullptr);
    // Setting null deletes the current renderer too.
    QVERIFY(second.isNull());
}

void TestVexilWidget::seriesAddedBeforeTheFirstResizeIsShownWhole_data()
{
    QTest::addColumn<bool>("configured");
    QTest::newRow("renderer set up as the application does") << true;
    QTest::newRow("renderer fresh from its constructor") << false;
}

void TestVexilWidget::seriesAddedBeforeTheFirstResizeIsShownWhole()
{
    QFETCH(bool, configured);
    // Set up in the order the application uses: flags, renderer, series, then show.
    VexilWidget widget;
    auto renderer = std::make_unique<VexilDataSeriesRenderer>();
    // Configured the way the application sets up its renderer: transposed, auto-fitting, untitled
    // and padding the y range.
    if (configured) {
        renderer->setFlag(VexilDataSeriesRenderer::Transposed, true);
        renderer->setFlag(VexilDataSeriesRenderer::AutoFitData, true);
        renderer->setFlag(VexilDataSeriesRenderer::DrawTitle, false);
        renderer->setFlag(VexilDataSeriesRenderer::PadYRange, true);
    }
    widget.setFlag(VexilWidget::ZoomY | VexilWidget::CursorSignals | VexilWidget::ValueTracking,
                   false);
    widget.setRenderer(renderer.get());
    auto* series = new VexilDataSeries(renderer.get());
    QVector<QPointF> points;
    for (int i = 0; i < 500; ++i)
        points.append(QPointF(i, std::sin(i / 20.0) * 1000.0));
    series->setData(points);
    renderer->addDataSeries(series);

    widget.resize(300, 500);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.grab();

    const QRectF shown = renderer->mapScreenToData(renderer->plotRect());
    const QRectF data = renderer->dataRect();
    // The shown window must match the data rect within 1e-6 of the data width, about 5e-4 for
    // these 499 units.
    QVERIFY2(near(shown, data, 1e-6 * data.width()), describe(shown) + " of " + describe(data));
}

QTEST_MAIN(TestVexilWidget)
#include "tst_vexilwidget.moc"
