#include "settingsstore.h"

#include <QSettings>

namespace {

QVariant readGeneral(QSettings& settings, const char* key, const QVariant& defaultValue)
{
    settings.beginGroup(QLatin1String(SettingsStore::groupName));
    const QVariant value = settings.value(QLatin1String(key), defaultValue);
    settings.endGroup();
    return value;
}

} // namespace

int SettingsStore::theme()
{
    QSettings settings{QLatin1String(organisationName), QLatin1String(applicationName)};
    return theme(settings);
}

QString SettingsStore::updateHost()
{
    QSettings settings{QLatin1String(organisationName), QLatin1String(applicationName)};
    return readGeneral(settings, updateHostKey, QString()).toString();
}

QColor SettingsStore::accent()
{
    QSettings settings{QLatin1String(organisationName), QLatin1String(applicationName)};
    return accent(settings);
}

int SettingsStore::theme(QSettings& settings)
{
    // A value that is not a number reads as 0, the light theme.
    return readGeneral(settings, themeKey, defaultTheme).toInt();
}

QColor SettingsStore::accent(QSettings& settings)
{
    // The store may hold the colour as an unsigned or a signed 32-bit number (INI keeps it as text);
    // either way its 32 bits are the ARGB value, alpha included.
    const int argb = readGeneral(settings, accentKey, static_cast<uint>(defaultAccent)).toInt();
    return QColor::fromRgba(static_cast<QRgb>(argb));
}
