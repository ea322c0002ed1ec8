#pragma once

#include <QColor>
#include <QRgb>

class QSettings;

// The user's preferences: a per-user Qt settings store, read but never written by the program.
// On Linux it is the INI file TARVEL_Software/Orlith.conf under the user's configuration folder.
class SettingsStore
{
public:
    static constexpr const char* organisationName = "TARVEL_Software";
    static constexpr const char* applicationName = "Orlith";
    static constexpr const char* groupName = "General";
    static constexpr const char* themeKey = "theme";
    static constexpr const char* accentKey = "accent";

    static constexpr int lightTheme = 0;
    static constexpr int darkTheme = 1;
    static constexpr int defaultTheme = darkTheme;
    static constexpr QRgb defaultAccent = 0xFF2A82DA; // QColor(42, 130, 218).rgba()

    // Each read opens the user's store, enters "General", reads with the default and leaves the group.
    [[nodiscard]] static int theme();
    [[nodiscard]] static QColor accent();

    // The same reads on a store the caller holds (main keeps one for its whole run).
    [[nodiscard]] static int theme(QSettings& settings);
    [[nodiscard]] static QColor accent(QSettings& settings);
};
