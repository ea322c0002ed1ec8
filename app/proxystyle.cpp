/*
 * Swaps the base style's four message-box icons for the program's own resource icons and leaves
 * every other standard icon to the base style.
 */
#include "proxystyle.h"

#include <QIcon>

ProxyStyle::ProxyStyle(QStyle* baseStyle)
    : QProxyStyle(baseStyle)
{
}

QIcon ProxyStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    QString resource;
    switch (standardIcon) {
    case SP_MessageBoxInformation:
        resource = QStringLiteral(":/uicons/48/Color/about.svg.png");
        break;
    case SP_MessageBoxWarning:
        resource = QStringLiteral(":/uicons/48/Color/error.svg.png");
        break;
    case SP_MessageBoxCritical:
        resource = QStringLiteral(":/uicons/48/Color/delete.svg.png");
        break;
    case SP_MessageBoxQuestion:
        resource = QStringLiteral(":/uicons/48/Color/ask_question.svg.png");
        break;
    default:
        break;
    }
    // Any other pixmap, or a resource that fails to load, falls back to the base style, so a
    // missing icon file gives the stock icon rather than none.
    if (!resource.isEmpty()) {
        const QIcon icon(resource);
        if (!icon.isNull())
            return icon;
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
