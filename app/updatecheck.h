#ifndef UPDATECHECK_H
#define UPDATECHECK_H

#include <QByteArray>
#include <QObject>
#include <QString>

class QDateTime;
class QNetworkAccessManager;
class QNetworkReply;

// Asks the update server over HTTPS whether a newer version of the program exists.
// The server's host (with an optional port) is the "updateHost" setting; while it is empty,
// nothing is ever sent. Failures and unusable answers end the check silently.
class UpdateCheck : public QObject
{
    Q_OBJECT

public:
    explicit UpdateCheck(QObject* parent = nullptr);

    [[nodiscard]] int lastError() const;
    // The user field of the client record: "user@host", the user alone without a host name,
    // empty without a user name.
    [[nodiscard]] static QString userAtHost();
    [[nodiscard]] static QString userAtHost(const QString& userName, const QString& hostName);
    // The comma-separated record that the request carries, before encoding.
    [[nodiscard]] QByteArray clientRecord(const QDateTime& now) const;

signals:
    void updateFound(QString version, qlonglong timestamp, QString downloadUrl);
    void latestVersionFound();
    void taskFinished();

public slots:
    void checkUpdates();
    void checkUpdatesAsync();

private slots:
    void finished(QNetworkReply* reply);

private:
    // The download address for a path of the server's answer, or empty when the result would
    // not be a plain https address on the update server.
    [[nodiscard]] QString downloadUrl(const QString& path) const;

    QString productName;
    QString version;
    QString edition;
    QNetworkAccessManager* manager = nullptr;
    int lastErrorCode = 0;
    QString host;
};

#endif // UPDATECHECK_H
