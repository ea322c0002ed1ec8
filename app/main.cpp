#include "mainwindow.h"
#include "proxystyle.h"
#include "settingsstore.h"
#include "theme.h"

#include <QApplication>
#include <QSettings>
#include <QStyleFactory>
#include <QTimer>

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);
    QCoreApplication::setAttribute(Qt::AA_DisableWindowContextHelpButton, true);
    QApplication::setStyle(new ProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))));

    QSettings settings(QLatin1String(SettingsStore::organisationName), QLatin1String(SettingsStore::applicationName));
    const int theme = SettingsStore::theme(settings);
    const QColor accent = SettingsStore::accent(settings);

    QApplication app(argc, argv);
    applyTheme(theme, accent);

    MainWindow window;
    window.show();
    if (argc > 1) {
        const QString path = QString::fromLocal8Bit(argv[1]);
        // Opened from inside the event loop: closing the window during this load must end the
        // program, and a quit requested before the loop runs would be lost.
        QTimer::singleShot(0, &window, [&window, path] { window.openFile(path); });
    }
    return app.exec();
}
