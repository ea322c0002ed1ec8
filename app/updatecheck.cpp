/*
 * Asks a configured update server whether a newer version exists. The constructor reads the host
 * from the settings and wires the network manager's finished signal to finished(). checkUpdates
 * turns the host into a bare https URL, sends a comma-joined client record as a URL-safe Base64
 * query, and issues one GET. finished reads "version,release time,path" from a 2xx reply and emits
 * updateFound only for a newer version whose download path stays on the same server, otherwise
 * latestVersionFound; every reply then emits taskFinished, which ends the worker thread
 * checkUpdatesAsync starts.
 */
#include "updatecheck.h"

#include "platform.h"
#include "programinfo.h"
#include "settingsstore.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QThread>
#include <QUrl>
#include <QVersionNumber>

namespace {

// The https URL of the server alone (host and port), or an invalid URL when the setting holds
// anything else, so that a stray path, user or query in the setting never reaches a request.
QUrl serverUrl(const QString& host)
{
    if (host.isEmpty())
        return QUrl();
    // StrictMode makes malformed text fail rather than be repaired; "host:8443" passes with an
    // empty path, while "host/x" has path "/x" and is rejected below.
    const QUrl url(QStringLiteral("https://") + host, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty() || !url.userInfo().isEmpty()
        || url.hasQuery() || url.hasFragment())
        return QUrl();
    return url;
}

} // namespace

UpdateCheck::UpdateCheck(QObject* parent)
    : QObject(parent)
    , productName(QStringLiteral("SegYDravik"))
    , version(QString::fromLatin1(ProgramInfo::version))
    , edition(QStringLiteral("DEMO"))
    // No server is built in: the check runs only where one has been configured.
    , host(SettingsStore::updateHost())
{
    manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &UpdateCheck::finished);
}

int UpdateCheck::lastError() const
{
    return lastErrorCode;
}

QString UpdateCheck::userAtHost()
{
    return userAtHost(Platform::userName(), QSysInfo::machineHostName());
}

QString UpdateCheck::userAtHost(const QString& userName, const QString& hostName)
{
    if (userName.isEmpty())
        return QString();
    // A null host name gives the user alone, but an empty non-null one still gives "user@".
    if (hostName.isNull())
        return userName;
    return QStringLiteral("%1@%2").arg(userName, hostName);
}

QByteArray UpdateCheck::clientRecord(const QDateTime& now) const
{
    const QString hostName = QSysInfo::machineHostName();
    // Each field's position in this list is its meaning; empty strings keep their slots between
    // commas.
    const QStringList fields = {
        productName, edition, version, QString(), QStringLiteral("1"), QString(), QString(), QStringLiteral("a"),
        now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), QStringLiteral("0"), QString(), QString(),
        hostName, userAtHost(Platform::userName(), hostName),
    };
    QByteArray record;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            record += ',';
        record += fields.at(i).toUtf8();
    }
    return record;
}

void UpdateCheck::checkUpdates()
{
    if (!manager)
        return;
    const QUrl server = serverUrl(host);
    if (!server.isValid())
        return;
    // The URL-safe alphabet uses '-' and '_' instead of '+' and '/', so the record can be appended
    // to the query as it stands.
    const QByteArray encoded = clientRecord(QDateTime::currentDateTime()).toBase64(QByteArray::Base64UrlEncoding);
    const QUrl url(server.toString() + QStringLiteral("/freeupd.php?q=") + QString::fromLatin1(encoded));
    manager->get(QNetworkRequest(url));
}

void UpdateCheck::checkUpdatesAsync()
{
    // The thread has no parent and deletes itself once it finishes; moveToThread takes the manager
    // along as this object's child.
    auto* thread = new QThread;
    moveToThread(thread);
    connect(thread, &QThread::started, this, &UpdateCheck::checkUpdates);
    connect(this, &UpdateCheck::taskFinished, thread, &QThread::quit);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void UpdateCheck::finished(QNetworkReply* reply)
{
    if (!reply)
        return;
    // Recorded before the status test, so lastError reports the outcome of a failed request too.
    lastErrorCode = reply->error();
    // Only a successful answer counts; a redirect or other status carries no version.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply without an HTTP status reads as 0 and is treated as a failure.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        emit taskFinished();
        return;
    }
    const QByteArray body = reply->readAll();
    const int length = body.indexOf('\0');
    const QStringList parts = QString::fromUtf8(body.constData(), length < 0 ? body.size() : length)
                                  .split(QLatin1Char(','), Qt::KeepEmptyParts);
    // A body with fewer than three comma-separated parts carries no usable version and counts as
    // up to date.
    if (parts.size() < 3) {
        emit latestVersionFound();
    } else {
        const QVersionNumber latest = QVersionNumber::fromString(parts.at(0));
        const QString url = downloadUrl(parts.at(2));
        // For example, latest "2.1" against version "2.0.5" compares greater than 0 and leads to
        // updateFound.
        if (QVersionNumber::compare(latest, QVersionNumber::fromString(version)) > 0 && !url.isEmpty()) {
            const QDateTime released = QDateTime::fromString(parts.at(1), Qt::TextDate);
            emit updateFound(latest.toString(), released.toMSecsSinceEpoch(), url);
        } else {
            emit latestVersionFound();
        }
    }
    emit taskFinished();
}

QString UpdateCheck::downloadUrl(const QString& path) const
{
    const QUrl server = serverUrl(host);
    const QString trimmed = path.trimmed();
    if (!server.isValid())
        return QString();
    // The server's path is empty (serverUrl guarantees it), so this adds exactly one '/' before
    // the given path.
    const QString text = server.toString() + QLatin1Char('/') + trimmed;
    const QUrl url(text, QUrl::StrictMode);
    // The joined text is parsed again, so a path that parses into another scheme, host, port or
    // user part is refused.
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host() != server.host()
        || url.port() != server.port() || !url.userInfo().isEmpty())
        return QString();
    // Whatever the browser receives is exactly what was checked here.
    return url.toString(QUrl::FullyEncoded);
}
