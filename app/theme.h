#ifndef THEME_H
#define THEME_H

#include <QColor>
#include <QPalette>
#include <QString>

// The program's look: a light (0) or dark (1) palette derived from one accent colour, and one
// stylesheet for both themes. Any other theme number keeps the style's palette.
namespace Theme {

inline constexpr int light = 0;
inline constexpr int dark = 1;

// The accent with its saturation and value scaled and full opacity; a product outside 0..1 leaves
// the accent itself (Qt rejects the whole colour then).
[[nodiscard]] QColor scaledAccent(const QColor& accent, qreal saturationFactor, qreal valueFactor);
// The same with the value set to 1.0 instead of scaled.
[[nodiscard]] QColor brightenedAccent(const QColor& accent, qreal saturationFactor);

// `base` with the roles of the theme set; `base` unchanged for a theme other than light or dark.
[[nodiscard]] QPalette palette(int theme, const QColor& accent, const QPalette& base);

// The stylesheet resource with its font size and checked-indicator image made final for the
// theme; empty when the resource cannot be read.
[[nodiscard]] QString styleSheet(int theme);

} // namespace Theme

// Installs the theme's palette and stylesheet on the application object, which must exist.
void applyTheme(int theme, const QColor& accent);

#endif // THEME_H
