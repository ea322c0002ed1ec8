// The palettes of both themes, the stylesheet as installed, the compiled-in images, the
// message-box icons of the application style, and the application object's file-open requests.

#include "filedravikapp.h"
#include "proxystyle.h"
#include "theme.h"

#include <QDirIterator>
#include <QFile>
#include <QFileOpenEvent>
#include <QIcon>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QtTest>

namespace {

const QColor defaultAccent(42, 130, 218);

bool closeTo(const QColor& a, const QColor& b)
{
    // Qt keeps HSV in 16-bit steps, so a derived colour may differ by one from exact arithmetic.
    return qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1 && qAbs(a.blue() - b.blue()) <= 1
        && a.alpha() == b.alpha();
}

QString describe(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3, alpha %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void paletteRolesFollowThemeAndAccent_data();
    void paletteRolesFollowThemeAndAccent();
    void otherThemeNumbersKeepTheStylePalette();
    void styleSheetIsMadeFinalForTheTheme_data();
    void styleSheetIsMadeFinalForTheTheme();
    void everyImageTheStyleSheetNamesIsCompiledIn();
    void everyIconTheProgramAddressesIsCompiledIn();
    void applyThemeInstallsPaletteAndStyleSheet();
    void messageBoxIconsAreTheProgramsOwn();
    void fileOpenEventIsPassedOn();
};

void TestTheme::paletteRolesFollowThemeAndAccent_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QColor>("accent");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("expected");

    const int active = QPalette::Active, inactive = QPalette::Inactive, disabled = QPalette::Disabled;
    const QColor halfAccent = QColor::fromRgba(0x802A82DA);
    QTest::newRow("dark window") << 1 << defaultAccent << active << int(QPalette::Window) << QColor(38, 42, 45);
    QTest::newRow("dark highlight is the accent") << 1 << defaultAccent << active << int(QPalette::Highlight) << defaultAccent;
    QTest::newRow("dark alternate base") << 1 << defaultAccent << active << int(QPalette::AlternateBase) << QColor(51, 68, 85);
    QTest::newRow("dark tool tip base") << 1 << defaultAccent << inactive << int(QPalette::ToolTipBase) << QColor(72, 106, 140);
    QTest::newRow("dark bright text") << 1 << defaultAccent << active << int(QPalette::BrightText) << QColor(76, 116, 157);
    QTest::newRow("dark link visited") << 1 << defaultAccent << active << int(QPalette::LinkVisited) << QColor(39, 68, 98);
    QTest::newRow("dark midlight") << 1 << defaultAccent << active << int(QPalette::Midlight) << QColor(63, 78, 92);
    QTest::newRow("dark text") << 1 << defaultAccent << active << int(QPalette::Text) << QColor(Qt::white);
    QTest::newRow("dark disabled window") << 1 << defaultAccent << disabled << int(QPalette::Window) << QColor(30, 30, 30);
    QTest::newRow("dark disabled highlight") << 1 << defaultAccent << disabled << int(QPalette::Highlight) << QColor(163, 180, 198);
    QTest::newRow("dark disabled keeps link visited") << 1 << defaultAccent << disabled << int(QPalette::LinkVisited) << QColor(39, 68, 98);
    QTest::newRow("dark grey accent") << 1 << QColor(128, 128, 128) << active << int(QPalette::AlternateBase) << QColor(50, 50, 50);
    QTest::newRow("dark red accent") << 1 << QColor(200, 30, 30) << active << int(QPalette::AlternateBase) << QColor(78, 46, 46);
    QTest::newRow("half transparent highlight") << 1 << halfAccent << active << int(QPalette::Highlight) << halfAccent;
    QTest::newRow("derived colours are opaque") << 1 << halfAccent << active << int(QPalette::AlternateBase) << QColor(51, 68, 85);
    QTest::newRow("light window") << 0 << defaultAccent << active << int(QPalette::Window) << QColor(245, 246, 248);
    QTest::newRow("light link") << 0 << defaultAccent << active << int(QPalette::Link) << QColor(41, 122, 203);
    QTest::newRow("light link visited") << 0 << defaultAccent << active << int(QPalette::LinkVisited) << QColor(168, 197, 227);
    QTest::newRow("light light at full value") << 0 << defaultAccent << active << int(QPalette::Light) << QColor(51, 153, 255);
    QTest::newRow("light red link visited") << 0 << QColor(200, 30, 30) << active << int(QPalette::LinkVisited) << QColor(208, 151, 151);
    QTest::newRow("light bright accent falls back to it") << 0 << QColor(250, 250, 250) << active << int(QPalette::LinkVisited) << QColor(250, 250, 250);
    QTest::newRow("light disabled base") << 0 << defaultAccent << disabled << int(QPalette::Base) << QColor(205, 205, 205);
    QTest::newRow("light disabled bright text") << 0 << defaultAccent << disabled << int(QPalette::BrightText) << QColor(255, 0, 0);
    QTest::newRow("light highlighted text") << 0 << defaultAccent << inactive << int(QPalette::HighlightedText) << QColor(Qt::black);
}

void TestTheme::paletteRolesFollowThemeAndAccent()
{
    QFETCH(int, theme);
    QFETCH(QColor, accent);
    QFETCH(int, group);
    QFETCH(int, role);
    QFETCH(QColor, expected);
    const QPalette palette = Theme::palette(theme, accent, QPalette(Qt::magenta));
    const QColor actual = palette.color(QPalette::ColorGroup(group), QPalette::ColorRole(role));
    QVERIFY2(closeTo(actual, expected), qPrintable(describe(actual) + QStringLiteral(" != ") + describe(expected)));
}

void TestTheme::otherThemeNumbersKeepTheStylePalette()
{
    const QPalette base(Qt::magenta);
    for (int theme : {-1, 2, 7})
        QCOMPARE(Theme::palette(theme, defaultAccent, base), base);
}

void TestTheme::styleSheetIsMadeFinalForTheTheme_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("checkedImage");
    QTest::newRow("light") << 0 << QStringLiteral("url(:/imgs/checked_light.png)");
    QTest::newRow("dark") << 1 << QStringLiteral("url(:/imgs/checked_dark.png)");
    QTest::newRow("other") << 2 << QStringLiteral("url(:/imgs/checked.png)");
}

void TestTheme::styleSheetIsMadeFinalForTheTheme()
{
    QFETCH(int, theme);
    QFETCH(QString, checkedImage);
    const QString sheet = Theme::styleSheet(theme);
    QVERIFY(sheet.contains(checkedImage));
    QVERIFY(sheet.contains(QStringLiteral("font-size: 8pt;")));
    QVERIFY(!sheet.contains(QStringLiteral("font-size: 9pt;")));
    QVERIFY(!sheet.contains(QStringLiteral("$THEME")));
}

void TestTheme::everyImageTheStyleSheetNamesIsCompiledIn()
{
    for (int theme : {0, 1}) {
        const QString sheet = Theme::styleSheet(theme);
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("url\\(([^)]*)\\)")).globalMatch(sheet);
        int images = 0;
        while (it.hasNext()) {
            const QString path = it.next().captured(1);
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
            ++images;
        }
        QVERIFY(images >= 6);
    }
}

void TestTheme::everyIconTheProgramAddressesIsCompiledIn()
{
    const QStringList icons = {
        "about", "ask_question", "audio_wave", "check_all", "checkmark", "close_window", "data_sheet", "delete",
        "double_left", "double_right", "drag_and_drop", "error", "export", "export_csv", "formula_fx",
        "open_document", "opened_folder", "save", "unchecked_checkbox",
    };
    QStringList paths = {":/uicons/48/Color/sbp.png", ":/imgs/logo-inline_dark.png", ":/imgs/logo-inline_light.png"};
    for (const QString& icon : icons)
        paths << QStringLiteral(":/uicons/48/Color/%1.svg.png").arg(icon);
    for (const QString& path : paths) {
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        if (path.startsWith(QLatin1String(":/uicons")))
            QCOMPARE(image.size(), QSize(48, 48));
        // A picture that is all transparent would show nothing.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 200;
        QVERIFY2(drawn, qPrintable(path));
    }
}

void TestTheme::applyThemeInstallsPaletteAndStyleSheet()
{
    applyTheme(0, QColor(200, 30, 30));
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(245, 246, 248));
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor(200, 30, 30));
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("checked_light.png")));

    // A theme without a palette still gets the stylesheet, and keeps the palette it had.
    applyTheme(5, QColor(0, 0, 255));
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor(200, 30, 30));
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("url(:/imgs/checked.png)")));
    qApp->setStyleSheet(QString());
}

void TestTheme::messageBoxIconsAreTheProgramsOwn()
{
    ProxyStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    const QList<QPair<QStyle::StandardPixmap, QString>> ours = {
        {QStyle::SP_MessageBoxInformation, ":/uicons/48/Color/about.svg.png"},
        {QStyle::SP_MessageBoxWarning, ":/uicons/48/Color/error.svg.png"},
        {QStyle::SP_MessageBoxCritical, ":/uicons/48/Color/delete.svg.png"},
        {QStyle::SP_MessageBoxQuestion, ":/uicons/48/Color/ask_question.svg.png"},
    };
    for (const auto& [pixmap, resource] : ours) {
        // Pixmaps are kept premultiplied, so both sides are compared in that form.
        const QImage shown = style.standardIcon(pixmap).pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(shown, QImage(resource).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    // Every other pixmap is the base style's.
    const QIcon folder = style.standardIcon(QStyle::SP_DirIcon);
    QVERIFY(!folder.isNull());
    QVERIFY(folder.pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied)
            != QImage(ours.first().second).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TestTheme::fileOpenEventIsPassedOn()
{
    auto* app = qobject_cast<FileDravikApp*>(qApp);
    QVERIFY(app);
    QSignalSpy spy(app, &FileDravikApp::openFileRequested);
    QFileOpenEvent event(QStringLiteral("/data/line 7.sgy"));
    QCoreApplication::sendEvent(app, &event);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("/data/line 7.sgy"));
}

int main(int argc, char** argv)
{
    FileDravikApp app(argc, argv);
    TestTheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_theme.moc"
