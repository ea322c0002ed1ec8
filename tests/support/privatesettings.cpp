// Linked into every test program: as soon as the application object exists, the program's settings
// (and those of any program it starts) live in an empty folder of its own, so a user's theme or
// update host can never change a test's result or make a test contact a server.

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

namespace {

void usePrivateSettings()
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        qFatal("no temporary folder for the test's settings");
    const QString path = folder.path();
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, path);
    // Inherited by child processes, such as the real program in the end-to-end test.
    qputenv("XDG_CONFIG_HOME", path.toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", path.toLocal8Bit());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(usePrivateSettings)
