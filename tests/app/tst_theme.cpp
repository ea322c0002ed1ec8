// The palettes of both themes, the stylesheet as installed, the compiled-in images, the
// message-box icons of the application style, and the application object's file-open requests.

#include "filedravikapp.h"
#include "proxystyle.h"
#include "theme.h"

#include <QDirIterator>
#include <QFile>
#include <QFileOpenEvent>
#include <QIcon>
#include <QMenu>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QtTest>

namespace {

// The accent used by every palette test unless a row gives its own; Highlight takes it unchanged.
const QColor defaultAccent(42, 130, 218);

bool closeTo(const QColor& a, const QColor& b)
{
    // Qt keeps HSV in 16-bit steps, so a derived colour may differ by one from exact arithmetic.
    return qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1 && qAbs(a.blue() - b.blue()) <= 1
        && a.alpha() == b.alpha();
}

// Used only in failure messages, to show all four channels of both colours.
QString describe(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3, alpha %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

// Relies on qApp being a FileDravikApp, which main creates, for applyTheme, the menu grab and the
// file-open test.
class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void everyRoleOfEveryGroupFollowsTheTheme_data();
    void everyRoleOfEveryGroupFollowsTheTheme();
    void derivedColoursFollowTheAccent_data();
    void derivedColoursFollowTheAccent();
    void otherThemeNumbersKeepTheStylePalette();
    void styleSheetIsMadeFinalForTheTheme_data();
    void styleSheetIsMadeFinalForTheTheme();
    void everyImageTheStyleSheetNamesIsCompiledIn();
    void everyIconTheProgramAddressesIsCompiledIn();
    void applyThemeInstallsPaletteAndStyleSheet();
    void disabledMenuEntriesAreDimmed_data();
    void disabledMenuEntriesAreDimmed();
    void messageBoxIconsAreTheProgramsOwn();
    void fileOpenEventIsPassedOn();
};

namespace {

// Each theme's colours for the default accent: one value for every colour group, and for some
// roles another one in the Disabled group. Derived colours are worked out from the accent's HSV.
struct ThemeRole {
    QPalette::ColorRole role;
    // Expected colour in every group for the default accent; the Disabled group uses the disabled
    // column instead where that is valid.
    QColor light;
    QColor dark;
    QColor lightDisabled; // invalid: the same as in the other groups
    QColor darkDisabled;
};

// greyed is the disabled text colour of many roles; red appears only as the Disabled BrightText.
const QColor black(Qt::black), white(Qt::white), greyed(90, 90, 90), red(255, 0, 0);
// Only the roles listed here are checked.
const ThemeRole themeRoles[] = {
    {QPalette::Window, {245, 246, 248}, {38, 42, 45}, {205, 205, 205}, {30, 30, 30}},
    {QPalette::WindowText, black, white, greyed, greyed},
    {QPalette::Base, white, {45, 49, 53}, {205, 205, 205}, {25, 25, 25}},
    {QPalette::AlternateBase, {217, 217, 217}, {51, 68, 85}, {101, 101, 101}, {101, 101, 101}},
    {QPalette::ToolTipBase, {41, 122, 203}, {72, 106, 140}, greyed, greyed},
    {QPalette::ToolTipText, black, white, greyed, greyed},
    {QPalette::Text, black, white, greyed, greyed},
    {QPalette::Button, {225, 225, 225}, {72, 79, 85}, {205, 205, 205}, {30, 30, 30}},
    {QPalette::ButtonText, black, white, greyed, greyed},
    {QPalette::BrightText, {76, 116, 157}, {76, 116, 157}, red, red},
    {QPalette::Link, {41, 122, 203}, {39, 68, 98}, {134, 147, 160}, {134, 147, 160}},
    {QPalette::LinkVisited, {168, 197, 227}, {39, 68, 98}, {}, {}},
    {QPalette::Highlight, defaultAccent, defaultAccent, {163, 180, 198}, {163, 180, 198}},
    {QPalette::HighlightedText, black, white, black, black},
    {QPalette::Light, {51, 153, 255}, {98, 98, 98}, {}, {}},
    {QPalette::Midlight, {200, 200, 200}, {63, 78, 92}, {}, {}},
    {QPalette::Dark, {240, 240, 240}, {34, 34, 34}, {}, {}},
    {QPalette::Mid, {230, 230, 230}, {34, 37, 40}, {}, {}},
    {QPalette::Shadow, {205, 205, 205}, {25, 25, 25}, {}, {}},
};

} // namespace

// Builds 2 themes × 3 groups × 19 roles = 114 rows, each named by theme, group and role key so a
// failure points at one colour.
void TestTheme::everyRoleOfEveryGroupFollowsTheTheme_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("expected");

    const QMetaEnum roleNames = QMetaEnum::fromType<QPalette::ColorRole>();
    const QMetaEnum groupNames = QMetaEnum::fromType<QPalette::ColorGroup>();
    for (const int theme : {0, 1}) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (const ThemeRole& row : themeRoles) {
                // Example: dark theme, Disabled group, Window gives (30, 30, 30); dark Inactive
                // Window keeps (38, 42, 45).
                QColor expected = theme == 0 ? row.light : row.dark;
                const QColor disabled = theme == 0 ? row.lightDisabled : row.darkDisabled;
                if (group == QPalette::Disabled && disabled.isValid())
                    expected = disabled;
                QTest::addRow("%s %s %s", theme == 0 ? "light" : "dark", groupNames.valueToKey(group),
                              roleNames.valueToKey(row.role))
                    << theme << int(group) << int(row.role) << expected;
            }
        }
    }
}

void TestTheme::everyRoleOfEveryGroupFollowsTheTheme()
{
    QFETCH(int, theme);
    QFETCH(int, group);
    QFETCH(int, role);
    QFETCH(QColor, expected);
    // Magenta as the base palette makes any role the theme left alone fail, since no expected
    // colour is magenta.
    const QPalette palette = Theme::palette(theme, defaultAccent, QPalette(Qt::magenta));
    const QColor actual = palette.color(QPalette::ColorGroup(group), QPalette::ColorRole(role));
    QVERIFY2(closeTo(actual, expected), qPrintable(describe(actual) + QStringLiteral(" != ") + describe(expected)));
}

void TestTheme::derivedColoursFollowTheAccent_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QColor>("accent");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("expected");

    // Alpha 0x80 on the default accent's colour bits: Highlight keeps that alpha, while derived
    // roles come out opaque.
    const QColor halfAccent = QColor::fromRgba(0x802A82DA);
    // Derived roles follow the accent's HSV, so a grey accent with no hue gives a neutral
    // AlternateBase and a red accent a reddish one.
    QTest::newRow("dark grey accent") << 1 << QColor(128, 128, 128) << int(QPalette::AlternateBase) << QColor(50, 50, 50);
    QTest::newRow("dark red accent") << 1 << QColor(200, 30, 30) << int(QPalette::AlternateBase) << QColor(78, 46, 46);
    QTest::newRow("half transparent highlight") << 1 << halfAccent << int(QPalette::Highlight) << halfAccent;
    // With the default accent's colour bits, AlternateBase equals the dark table's (51, 68, 85),
    // so alpha plays no part in it.
    QTest::newRow("derived colours are opaque") << 1 << halfAccent << int(QPalette::AlternateBase) << QColor(51, 68, 85);
    QTest::newRow("light red link visited") << 0 << QColor(200, 30, 30) << int(QPalette::LinkVisited) << QColor(208, 151, 151);
    // A near-white accent in the light theme gives LinkVisited equal to the accent itself.
    QTest::newRow("light bright accent falls back to it") << 0 << QColor(250, 250, 250) << int(QPalette::LinkVisited) << QColor(250, 250, 250);
}

void TestTheme::derivedColoursFollowTheAccent()
{
    QFETCH(int, theme);
    QFETCH(QColor, accent);
    QFETCH(int, role);
    QFETCH(QColor, expected);
    const QPalette palette = Theme::palette(theme, accent, QPalette(Qt::magenta));
    // Only the Active group is checked here; all groups are covered by the table test for the
    // default accent.
    const QColor actual = palette.color(QPalette::Active, QPalette::ColorRole(role));
    QVERIFY2(closeTo(actual, expected), qPrintable(describe(actual) + QStringLiteral(" != ") + describe(expected)));
}

// Each of -1, 2 and 7 must return the base palette unchanged.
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
    // Theme 2 has no palette of its own, but its sheet still gets image URLs, with the plain
    // checked.png.
    QTest::newRow("other") << 2 << QStringLiteral("url(:/imgs/checked.png)");
}

void TestTheme::styleSheetIsMadeFinalForTheTheme()
{
    QFETCH(int, theme);
    QFETCH(QString, checkedImage);
    const QString sheet = Theme::styleSheet(theme);
    // The finished sheet must have every $THEME placeholder replaced and use 8pt, never 9pt, for
    // its font size.
    QVERIFY(sheet.contains(checkedImage));
    QVERIFY(sheet.contains(QStringLiteral("font-size: 8pt;")));
    QVERIFY(!sheet.contains(QStringLiteral("font-size: 9pt;")));
    QVERIFY(!sheet.contains(QStringLiteral("$THEME")));
}

void TestTheme::everyImageTheStyleSheetNamesIsCompiledIn()
{
    for (int theme : {0, 1}) {
        const QString sheet = Theme::styleSheet(theme);
        // The capture takes everything between "url(" and the next ")", so an image path must not
        // contain a closing parenthesis.
        QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("url\\(([^)]*)\\)")).globalMatch(sheet);
        int images = 0;
        while (it.hasNext()) {
            const QString path = it.next().captured(1);
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
            ++images;
        }
        // The count check also makes the test fail when the pattern matches nothing.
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
    // The two logos and sbp.png are checked only to load and to have a drawn pixel; only :/uicons
    // entries must be 48 × 48.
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
        // Stops at the first pixel whose alpha is above 200.
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 200;
        QVERIFY2(drawn, qPrintable(path));
    }
}

// Changes the application-wide palette and stylesheet; the sheet is reset at the end, but the
// palette stays as the first call set it.
void TestTheme::applyThemeInstallsPaletteAndStyleSheet()
{
    applyTheme(0, QColor(200, 30, 30));
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(245, 246, 248));
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor(200, 30, 30));
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("checked_light.png")));

    // A theme without a palette still gets the stylesheet, and keeps the palette it had.
    applyTheme(5, QColor(0, 0, 255));
    // Highlight is still the red from the earlier call, not the blue passed now.
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor(200, 30, 30));
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("url(:/imgs/checked.png)")));
    qApp->setStyleSheet(QString());
}

void TestTheme::disabledMenuEntriesAreDimmed_data()
{
    QTest::addColumn<int>("theme");
    QTest::newRow("light") << 0;
    QTest::newRow("dark") << 1;
}

// Palette and sheet are restored before any assertion, so a failing check cannot leave them
// changed for later tests.
void TestTheme::disabledMenuEntriesAreDimmed()
{
    QFETCH(int, theme);
    const QPalette before = QApplication::palette();
    applyTheme(theme, defaultAccent);
    QMenu menu;
    QAction* open = menu.addAction(QStringLiteral("Open"));
    QAction* save = menu.addAction(QStringLiteral("Save"));
    save->setEnabled(false);
    // Polishing applies the stylesheet and palette before sizeHint, so the grab shows the themed
    // colours and size.
    menu.ensurePolished();
    menu.resize(menu.sizeHint());
    const QImage image = menu.grab().toImage();
    QApplication::setPalette(before);
    qApp->setStyleSheet(QString());

    // How far the text of an entry stands out from the menu's background: its strongest pixel.
    const QColor background = image.pixelColor(menu.actionGeometry(open).topLeft() + QPoint(2, 2));
    const auto contrast = [&](QAction* action) {
        // Clipped to the grabbed image so no pixel outside it is read.
        const QRect rect = menu.actionGeometry(action) & image.rect();
        int strongest = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Contrast is the sum of absolute channel differences, 0 to 765; white text on
                // (38, 42, 45) gives 217 + 213 + 210 = 640.
                strongest = qMax(strongest, qAbs(c.red() - background.red()) + qAbs(c.green() - background.green())
                                                + qAbs(c.blue() - background.blue()));
            }
        }
        return strongest;
    };
    const int enabled = contrast(open);
    const int disabled = contrast(save);
    QVERIFY2(disabled > 60, qPrintable(QString::number(disabled))); // still readable
    // With enabled 640, 640 * 3 / 4 is 480, so disabled must be at most 479 to count as dimmed.
    QVERIFY2(disabled < enabled * 3 / 4, qPrintable(QStringLiteral("%1 vs %2").arg(disabled).arg(enabled)));
}

void TestTheme::messageBoxIconsAreTheProgramsOwn()
{
    // The proxy wraps Fusion, so pixmaps it does not replace come from that base style.
    ProxyStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    const QList<QPair<QStyle::StandardPixmap, QString>> ours = {
        {QStyle::SP_MessageBoxInformation, ":/uicons/48/Color/about.svg.png"},
        {QStyle::SP_MessageBoxWarning, ":/uicons/48/Color/error.svg.png"},
        {QStyle::SP_MessageBoxCritical, ":/uicons/48/Color/delete.svg.png"},
        {QStyle::SP_MessageBoxQuestion, ":/uicons/48/Color/ask_question.svg.png"},
    };
    // Compared at 48 × 48, the size the icon test requires of these resources, so no scaling can
    // make them differ.
    for (const auto& [pixmap, resource] : ours) {
        // Pixmaps are kept premultiplied, so both sides are compared in that form.
        const QImage shown = style.standardIcon(pixmap).pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(shown, QImage(resource).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    // Every other pixmap is the base style's.
    const QIcon folder = style.standardIcon(QStyle::SP_DirIcon);
    QVERIFY(!folder.isNull());
    // Only difference from the information icon is checked; the folder icon's exact look is left
    // to Fusion.
    QVERIFY(folder.pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied)
            != QImage(ours.first().second).convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The event goes straight to the application object, and the path, space included, must arrive
// unchanged through openFileRequested.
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

// A written-out main instead of QTEST_MAIN, so the application object is a FileDravikApp.
int main(int argc, char** argv)
{
    FileDravikApp app(argc, argv);
    TestTheme test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_theme.moc"
