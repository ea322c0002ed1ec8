/*
 * Builds a light or dark palette from one accent colour, loads the shared stylesheet and installs
 * both on the application. palette sets each colour role for all groups and then overrides the
 * Disabled group. Several roles come from the accent through derived, which rescales saturation
 * and value in HSV and forces full opacity. styleSheet reads the resource, cuts it at the first
 * NUL byte, shrinks the font size and fills in the theme suffix; applyTheme installs the palette
 * only for the two known themes but always sets the stylesheet.
 */
#include "theme.h"

#include <QApplication>
#include <QFile>
#include <QPixmapCache>

namespace Theme {

namespace {

QColor derived(const QColor& accent, qreal saturationFactor, qreal valueFactor, bool fullValue)
{
    QColor hsv = accent.toHsv();
    // With fullValue the value becomes 1.0 and valueFactor is ignored; otherwise it is scaled,
    // e.g. a value of 0.80 with factor 0.45 gives 0.36.
    const qreal value = fullValue ? 1.0 : hsv.valueF() * valueFactor;
    // Alpha is fixed at 1.0 whatever the accent's alpha, so derived colours are always opaque.
    hsv.setHsvF(hsv.hueF(), hsv.saturationF() * saturationFactor, value, 1.0);
    return hsv;
}

QString themeSuffix(int theme)
{
    switch (theme) {
    case light:
        return QStringLiteral("_light");
    case dark:
        return QStringLiteral("_dark");
    default:
        // Any other theme number yields an empty suffix, so each "$THEME" marker in the stylesheet
        // simply disappears.
        return QString();
    }
}

} // namespace

QColor scaledAccent(const QColor& accent, qreal saturationFactor, qreal valueFactor)
{
    return derived(accent, saturationFactor, valueFactor, false);
}

QColor brightenedAccent(const QColor& accent, qreal saturationFactor)
{
    return derived(accent, saturationFactor, 1.0, true);
}

QPalette palette(int theme, const QColor& accent, const QPalette& base)
{
    if (theme != light && theme != dark)
        return base;
    const bool isDark = theme == dark;
    const QColor text = isDark ? QColor(Qt::white) : QColor(Qt::black);

    QPalette p = base;
    // Sets the colour in every group at once; the Disabled calls below must come after these, or
    // this lambda would overwrite them.
    const auto all = [&p](QPalette::ColorRole role, const QColor& colour) { p.setColor(QPalette::All, role, colour); };
    all(QPalette::Window, isDark ? QColor(38, 42, 45) : QColor(245, 246, 248));
    all(QPalette::WindowText, text);
    all(QPalette::Base, isDark ? QColor(45, 49, 53) : QColor(Qt::white));
    all(QPalette::AlternateBase, isDark ? scaledAccent(accent, 0.49, 0.39) : QColor(217, 217, 217));
    all(QPalette::ToolTipBase, isDark ? scaledAccent(accent, 0.60, 0.64) : scaledAccent(accent, 0.99, 0.93));
    all(QPalette::ToolTipText, text);
    all(QPalette::Text, text);
    all(QPalette::Button, isDark ? QColor(72, 79, 85) : QColor(225, 225, 225));
    all(QPalette::ButtonText, text);
    all(QPalette::BrightText, scaledAccent(accent, 0.64, 0.72));
    all(QPalette::Link, isDark ? scaledAccent(accent, 0.75, 0.45) : scaledAccent(accent, 0.99, 0.93));
    all(QPalette::LinkVisited, isDark ? scaledAccent(accent, 0.75, 0.45) : scaledAccent(accent, 0.32, 1.04));
    all(QPalette::Highlight, accent);
    all(QPalette::HighlightedText, text);
    all(QPalette::Light, isDark ? QColor(98, 98, 98) : brightenedAccent(accent, 0.99));
    all(QPalette::Midlight, isDark ? scaledAccent(accent, 0.38, 0.42) : QColor(200, 200, 200));
    all(QPalette::Dark, isDark ? QColor(34, 34, 34) : QColor(240, 240, 240));
    all(QPalette::Mid, isDark ? QColor(34, 37, 40) : QColor(230, 230, 230));
    all(QPalette::Shadow, isDark ? QColor(25, 25, 25) : QColor(205, 205, 205));

    // One grey shared by the disabled text-like roles in both themes.
    const QColor greyed(90, 90, 90);
    const auto disabled = [&p](QPalette::ColorRole role, const QColor& colour) { p.setColor(QPalette::Disabled, role, colour); };
    disabled(QPalette::Window, isDark ? QColor(30, 30, 30) : QColor(205, 205, 205));
    disabled(QPalette::WindowText, greyed);
    disabled(QPalette::Base, isDark ? QColor(25, 25, 25) : QColor(205, 205, 205));
    disabled(QPalette::AlternateBase, QColor(101, 101, 101));
    disabled(QPalette::ToolTipBase, greyed);
    disabled(QPalette::ToolTipText, greyed);
    disabled(QPalette::Text, greyed);
    disabled(QPalette::Button, isDark ? QColor(30, 30, 30) : QColor(205, 205, 205));
    disabled(QPalette::ButtonText, greyed);
    disabled(QPalette::BrightText, QColor(255, 0, 0));
    disabled(QPalette::Link, QColor(134, 147, 160));
    disabled(QPalette::Highlight, QColor(163, 180, 198));
    disabled(QPalette::HighlightedText, QColor(Qt::black));
    return p;
}

QString styleSheet(int theme)
{
    QString text;
    QFile file(QStringLiteral(":/flat_dark_stylesheet.css"));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // The text ends at the first NUL byte if the resource holds one; without one the whole
        // resource is used.
        const int length = bytes.indexOf('\0');
        text = QString::fromUtf8(bytes.constData(), length < 0 ? bytes.size() : length);
        // Only the exact text "font-size: 9pt;" is rewritten; any other spelling keeps its size.
        text.replace(QStringLiteral("font-size: 9pt;"), QStringLiteral("font-size: 8pt;"));
        text.replace(QStringLiteral("$THEME"), themeSuffix(theme));
        file.close();
    }
    return text;
}

} // namespace Theme

void applyTheme(int theme, const QColor& accent)
{
    // The new palette starts from the current application palette, so roles the theme does not set
    // keep their present colours.
    if (theme == Theme::light || theme == Theme::dark)
        QApplication::setPalette(Theme::palette(theme, accent, QGuiApplication::palette()));
    const QString sheet = Theme::styleSheet(theme);
    // Images named by the old stylesheet may sit in the cache under the same keys.
    QPixmapCache::clear();
    qApp->setStyleSheet(sheet);
}
