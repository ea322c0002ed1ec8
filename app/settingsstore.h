#pragma once

#include "theme.h"

#include <QColor>
#include <QRgb>
#include <QString>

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
    static constexpr const char* updateHostKey = "updateHost";

    static constexpr int defaultTheme = Theme::dark;
    static constexpr QRgb defaultAccent = 0xFF2A82DA; // QColor(42, 130, 218).rgba()

    // Each read opens the user's store, enters "General", reads with the default and leaves the group.
    [[nodiscard]] static int theme();
    [[nodiscard]] static QColor accent();
    // The update server's host, optionally with ":port"; empty (the default) means no update check.
    [[nodiscard]] static QString updateHost();

    // The same reads on a store the caller holds (main keeps one for its whole run).
    [[nodiscard]] static int theme(QSettings& settings);
    [[nodiscard]] static QColor accent(QSettings& settings);
};
