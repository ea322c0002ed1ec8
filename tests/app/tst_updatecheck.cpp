// The update check against a real HTTPS server on 127.0.0.1, whose certificate the test makes
// and trusts through the default SSL configuration; nothing here relaxes certificate checks.

#include "mainwindow.h"
#include "programinfo.h"
#include "updatecheck.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

struct Credentials {
    QSslCertificate certificate;
    QSslKey key;
};

// A self-signed certificate for 127.0.0.1, written by openssl into `dir`.
Credentials makeCredentials(const QString& dir, const QString& name)
{
    // Both paths sit in the shared temporary directory, and the name keeps the trusted and
    // untrusted pairs from overwriting each other.
    const QString certPath = dir + QLatin1Char('/') + name + QStringLiteral(".crt");
    const QString keyPath = dir + QLatin1Char('/') + name + QStringLiteral(".key");
    QProcess openssl;
    // Makes a self-signed P-256 certificate with an unencrypted key (-nodes), so QSslKey can read
    // it without a passphrase. The IP subjectAltName lets hostname verification pass when the
    // client connects by address.
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                   "-keyout", keyPath, "-out", certPath, "-days", "2", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1"});
    // On timeout or non-zero exit, a default Credentials is returned. Its certificate and key are
    // null, and initTestCase checks for that.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        return Credentials();
    QFile certFile(certPath), keyFile(keyPath);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return Credentials();
    // The key is read as an EC PEM key to match the -newkey ec request above.
    return {QSslCertificate(&certFile, QSsl::Pem), QSslKey(&keyFile, QSsl::Ec, QSsl::Pem)};
}

// Answers every request with one fixed HTTP response and remembers the request targets.
class HttpsServer : public QTcpServer
{
public:
    // Listens on loopback with no port given, so the system picks a free port that host() reports.
    explicit HttpsServer(const Credentials& credentials)
        : credentials(credentials)
    {
        // This can fail, so callers check isListening() before use.
        listen(QHostAddress::LocalHost);
    }

    // Gives address and port without a scheme, in the form the tests store as the update host.
    [[nodiscard]] QString host() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }

    // This text is placed straight after "HTTP/1.1 " and before a CRLF, so a test can add header
    // lines by embedding "\r\nHeader: value", as the redirect row does.
    QByteArray status = "200 OK";
    QByteArray body;
    // Holds the request target from the first line of each complete request header.
    QStringList targets;
    // Counted before any handshake or descriptor check, so a non-zero value means a TCP connection
    // was at least attempted.
    int connections = 0;

protected:
    // Each connection gets its own server-side TLS socket, parented to the server so that it goes
    // away with it.
    void incomingConnection(qintptr descriptor) override
    {
        ++connections;
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(credentials.certificate);
        socket->setPrivateKey(credentials.key);
        // The per-connection request buffer lives on the heap and is freed when the socket is
        // destroyed. The lambdas only hold a pointer to it.
        auto* request = new QByteArray;
        connect(socket, &QObject::destroyed, [request] { delete request; });
        // readyRead delivers decrypted data, which piles up until the blank line ending the
        // header. Any request body is ignored.
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n"))
                return;
            // For a request line such as "GET /freeupd.php?q=... HTTP/1.1", splitting on spaces
            // puts the target at index 1. value() yields an empty string if that index is missing.
            targets << QString::fromLatin1(request->left(request->indexOf("\r\n")).split(' ').value(1));
            // Content-Length comes from the body's byte count. Connection: close, followed by
            // disconnecting, ends the exchange after one response.
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
        // Deleting on disconnect also frees the request buffer through the destroyed connection.
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Encryption starts only after the handlers are connected. If the client rejects the
        // certificate, readyRead never fires and targets stays empty.
        socket->startServerEncryption();
    }

private:
    Credentials credentials;
};

// Writes the update host into the settings file that initTestCase redirected into the temporary
// directory. cleanup stores an empty string here after every test.
void setUpdateHost(const QString& host)
{
    QSettings settings(QStringLiteral("TARVEL_Software"), QStringLiteral("Orlith"));
    settings.setValue(QStringLiteral("General/updateHost"), host);
}

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

public slots:
    // Stands in for the browser.
    void openUrl(const QUrl& url) { openedUrls << url; }

private slots:
    void initTestCase();
    void cleanup();
    void requestCarriesTheClientRecord();
    void replyDecidesWhetherAnUpdateIsOffered_data();
    void replyDecidesWhetherAnUpdateIsOffered();
    void httpErrorEndsTheCheckSilently_data();
    void httpErrorEndsTheCheckSilently();
    void untrustedCertificateEndsTheCheckSilently();
    void noUsableHostMeansNoRequest_data();
    void noUsableHostMeansNoRequest();
    void userFieldJoinsUserAndHost_data();
    void userFieldJoinsUserAndHost();
    void windowAsksAndOpensTheDownloadOnYes_data();
    void windowAsksAndOpensTheDownloadOnYes();

private:
    // Runs one check against `server` and waits (bounded) until it has finished.
    bool runCheck(UpdateCheck& check);

    // Holds the generated certificates and the settings file for the whole run.
    QTemporaryDir dir;
    Credentials trusted;
    Credentials untrusted;
    // One server is shared by all tests, and cleanup resets its response and counters between
    // them.
    QScopedPointer<HttpsServer> server;
    QList<QUrl> openedUrls;
};

// The order matters here. The settings path must be redirected before any QSettings is opened, and
// the trusted certificate must be in the default SSL configuration before any check makes a
// request.
void TestUpdateCheck::initTestCase()
{
    QVERIFY(dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path() + QStringLiteral("/settings"));
    QVERIFY(QSslSocket::supportsSsl());
    trusted = makeCredentials(dir.path(), QStringLiteral("trusted"));
    untrusted = makeCredentials(dir.path(), QStringLiteral("untrusted"));
    QVERIFY(!trusted.certificate.isNull() && !trusted.key.isNull());
    QVERIFY(!untrusted.certificate.isNull() && !untrusted.key.isNull());

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Only the trusted certificate is added to the CA list. The untrusted one stays unknown to
    // clients, which untrustedCertificateEndsTheCheckSilently relies on.
    configuration.setCaCertificates(configuration.caCertificates() << trusted.certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);

    server.reset(new HttpsServer(trusted));
    QVERIFY(server->isListening());
    // The handler is named by slot, which is why openUrl is a public slot. Every https URL passed
    // to QDesktopServices lands in openedUrls instead of a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
}

// Runs after every test function and every data row, so no row sees an earlier row's server reply
// or update host.
void TestUpdateCheck::cleanup()
{
    server->status = "200 OK";
    server->body.clear();
    server->targets.clear();
    server->connections = 0;
    openedUrls.clear();
    setUpdateHost(QString());
}

// The spy is set up before checkUpdates() so that a signal emitted during the call is still
// caught. The check passes only with exactly one taskFinished within 15 seconds.
bool TestUpdateCheck::runCheck(UpdateCheck& check)
{
    QSignalSpy finished(&check, &UpdateCheck::taskFinished);
    check.checkUpdates();
    return finished.wait(15000) && finished.count() == 1;
}

// The reply version 5.5.89 is one the data rows treat as equal, so no update is offered and only
// the outgoing record matters.
void TestUpdateCheck::requestCarriesTheClientRecord()
{
    setUpdateHost(server->host());
    server->body = "5.5.89,x,y";
    UpdateCheck check;
    // The bounds are widened by a second each way because the record's timestamp has only second
    // resolution.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QVERIFY(runCheck(check));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    QCOMPARE(server->targets.size(), 1);
    const QUrl target(server->targets.first());
    QCOMPARE(target.path(), QStringLiteral("/freeupd.php"));
    // The record exactly as it went over the wire.
    QCOMPARE(target.query(QUrl::FullyEncoded).left(2), QStringLiteral("q="));
    const QByteArray encoded = target.query(QUrl::FullyEncoded).mid(2).toLatin1();
    // Requires the base64url alphabet with optional padding in the fully encoded query, so any
    // percent-encoding or standard base64 characters would fail here.
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]+=*$")).match(QString::fromLatin1(encoded)).hasMatch(), encoded);
    // AbortOnBase64DecodingErrors makes the result test false on malformed input instead of
    // decoding it partly.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    QVERIFY(decoded);
    const QStringList fields = QString::fromUtf8(*decoded).split(QLatin1Char(','));
    QCOMPARE(fields.size(), 14);
    QCOMPARE(fields.mid(0, 8), QStringList({"SegYDravik", "DEMO", "5.5.89", "", "1", "", "", "a"}));
    // The timestamp field is parsed as local time and must fall between the two bounds.
    const QDateTime sent = QDateTime::fromString(fields.at(8), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY2(sent.isValid() && sent >= before && sent <= after, qPrintable(fields.at(8)));
    QCOMPARE(fields.mid(9, 3), QStringList({"0", "", ""}));
    QCOMPARE(fields.at(12), QSysInfo::machineHostName());

    // The login name as the system's own tool gives it.
    QProcess id;
    // The expected user field comes from id -un. An empty login means the field is expected to be
    // empty, not "@host".
    id.start(QStringLiteral("id"), {QStringLiteral("-un")});
    QVERIFY(id.waitForFinished(10000));
    const QString login = QString::fromLocal8Bit(id.readAllStandardOutput()).trimmed();
    QCOMPARE(fields.at(13), login.isEmpty() ? QString() : login + QLatin1Char('@') + QSysInfo::machineHostName());
}

// An empty version column means the row expects latestVersionFound once and updateFound never.
void TestUpdateCheck::replyDecidesWhetherAnUpdateIsOffered_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("version");      // empty: no update offered
    QTest::addColumn<QString>("downloadPath"); // path on the server of the offered download

    const QByteArray date = "Thu Dec 17 10:00:00 2026";
    // The relative download path is expected as an https URL on the same update host, with a
    // leading slash.
    QTest::newRow("newer") << "5.5.90," + date + ",downloads/setup.exe" << "5.5.90" << "/downloads/setup.exe";
    QTest::newRow("longer than ours") << "5.5.89.1," + date + ",a.exe" << "5.5.89.1" << "/a.exe";
    QTest::newRow("zero-extended") << "5.5.89.0," + date + ",a.exe" << "5.5.89.0" << "/a.exe";
    QTest::newRow("suffix dropped") << "5.6.0-beta," + date + ",b.exe" << "5.6.0" << "/b.exe";
    QTest::newRow("further parts ignored") << "6.0," + date + ",c.exe,extra,more" << "6.0" << "/c.exe";
    // An unreadable date still produces an offer. Only the version and URL are compared for this
    // row.
    QTest::newRow("bad date still offers") << QByteArray("5.5.90,yesterday,d.exe") << "5.5.90" << "/d.exe";
    QTest::newRow("line end trimmed") << "5.5.90," + date + ",downloads/setup.exe\r\n" << "5.5.90" << "/downloads/setup.exe";
    QTest::newRow("spaces trimmed") << "5.5.90," + date + ",  downloads/setup.exe \t" << "5.5.90" << "/downloads/setup.exe";
    QTest::newRow("equal") << "5.5.89," + date + ",x.exe" << "" << "";
    QTest::newRow("older") << "5.5.88," + date + ",x.exe" << "" << "";
    QTest::newRow("much older") << "5.4," + date + ",x.exe" << "" << "";
    QTest::newRow("no version") << "beta," + date + ",x.exe" << "" << "";
    QTest::newRow("two parts") << "9.9.9," + date << "" << "";
    QTest::newRow("empty") << QByteArray() << "" << "";
    // The explicit length of 12 keeps the embedded zero byte and the text after it, which a plain
    // literal would cut off at the zero.
    QTest::newRow("text after a zero byte") << QByteArray("9.9\0,d,x.exe", 12) << "" << "";
    QTest::newRow("space inside path") << "5.5.90," + date + ",down loads/setup.exe" << "" << "";
    QTest::newRow("broken escape in path") << "5.5.90," + date + ",setup%zz.exe" << "" << "";
    QTest::newRow("control character in path") << "5.5.90," + date + ",setup\x01.exe" << "" << "";
}

// Every row expects lastError() to be 0. The updateFound arguments are compared in order as
// version, time in milliseconds and download URL.
void TestUpdateCheck::replyDecidesWhetherAnUpdateIsOffered()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, version);
    QFETCH(QString, downloadPath);
    setUpdateHost(server->host());
    server->body = body;
    UpdateCheck check;
    QSignalSpy found(&check, &UpdateCheck::updateFound);
    QSignalSpy latest(&check, &UpdateCheck::latestVersionFound);
    QVERIFY(runCheck(check));
    QCOMPARE(check.lastError(), 0);
    if (version.isEmpty()) {
        QCOMPARE(found.count(), 0);
        QCOMPARE(latest.count(), 1);
        return;
    }
    QCOMPARE(latest.count(), 0);
    QCOMPARE(found.count(), 1);
    QCOMPARE(found.at(0).at(0).toString(), version);
    QCOMPARE(found.at(0).at(2).toString(), QStringLiteral("https://") + server->host() + downloadPath);
    // The time argument is compared only when the body carries the fixed date, taken as local
    // time.
    if (body.contains(",Thu Dec 17 10:00:00 2026,"))
        QCOMPARE(found.at(0).at(1).toLongLong(), QDateTime(QDate(2026, 12, 17), QTime(10, 0)).toMSecsSinceEpoch());
}

void TestUpdateCheck::httpErrorEndsTheCheckSilently_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<int>("error");
    QTest::newRow("not found") << QByteArray("404 Not Found") << int(QNetworkReply::ContentNotFoundError);
    QTest::newRow("server error") << QByteArray("500 Internal Server Error") << int(QNetworkReply::InternalServerError);
    // The status text adds a Location header. The row expects NoError from lastError() even though
    // neither result signal fires.
    QTest::newRow("redirect") << QByteArray("302 Found\r\nLocation: https://127.0.0.1:1/") << int(QNetworkReply::NoError);
}

void TestUpdateCheck::httpErrorEndsTheCheckSilently()
{
    QFETCH(QByteArray, status);
    QFETCH(int, error);
    setUpdateHost(server->host());
    server->status = status;
    server->body = "9.9.9,Thu Dec 17 10:00:00 2026,setup.exe";
    UpdateCheck check;
    QSignalSpy found(&check, &UpdateCheck::updateFound);
    QSignalSpy latest(&check, &UpdateCheck::latestVersionFound);
    QVERIFY(runCheck(check));
    QCOMPARE(found.count() + latest.count(), 0);
    QCOMPARE(check.lastError(), error);
}

void TestUpdateCheck::untrustedCertificateEndsTheCheckSilently()
{
    // A second server on another port presents the untrusted certificate. It is a local object, so
    // it stops listening when the function returns.
    HttpsServer impostor(untrusted);
    QVERIFY(impostor.isListening());
    impostor.body = "9.9.9,Thu Dec 17 10:00:00 2026,setup.exe";
    setUpdateHost(impostor.host());
    UpdateCheck check;
    QSignalSpy found(&check, &UpdateCheck::updateFound);
    QVERIFY(runCheck(check));
    QCOMPARE(found.count(), 0);
    // A failed handshake must end the check with SslHandshakeFailedError before any request header
    // reaches the server.
    QCOMPARE(check.lastError(), int(QNetworkReply::SslHandshakeFailedError));
    QVERIFY(impostor.targets.isEmpty());
}

void TestUpdateCheck::noUsableHostMeansNoRequest_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("empty") << QString();
    QTest::newRow("with a path") << QStringLiteral("127.0.0.1:%1/other");
    QTest::newRow("with a user") << QStringLiteral("someone@127.0.0.1:%1");
    QTest::newRow("with a query") << QStringLiteral("127.0.0.1:%1?x=1");
}

void TestUpdateCheck::noUsableHostMeansNoRequest()
{
    QFETCH(QString, host);
    // Rows containing %1 get the shared server's port substituted, so the host would be reachable
    // if the path, user or query part were accepted.
    setUpdateHost(host.contains(QLatin1String("%1")) ? host.arg(server->serverPort()) : host);
    server->body = "9.9.9,Thu Dec 17 10:00:00 2026,setup.exe";
    UpdateCheck check;
    QSignalSpy finished(&check, &UpdateCheck::taskFinished);
    check.checkUpdates();
    // A rejected host is expected to produce no taskFinished within 1.5 seconds and no TCP
    // connection at all.
    QVERIFY(!finished.wait(1500));
    QCOMPARE(server->connections, 0);
}

void TestUpdateCheck::userFieldJoinsUserAndHost_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("field");
    QTest::newRow("both") << "ann" << "rig-7" << "ann@rig-7";
    QTest::newRow("host lookup failed") << "ann" << QString() << "ann";
    QTest::newRow("no user") << "" << "rig-7" << "";
    QTest::newRow("comma kept") << "a,b" << "rig" << "a,b@rig";
}

void TestUpdateCheck::userFieldJoinsUserAndHost()
{
    QFETCH(QString, user);
    QFETCH(QString, host);
    QFETCH(QString, field);
    // userAtHost is called directly without the network. The rows show that an empty host drops
    // the "@" and an empty user empties the whole field.
    QCOMPARE(UpdateCheck::userAtHost(user, host), field);
}

void TestUpdateCheck::windowAsksAndOpensTheDownloadOnYes_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(QMessageBox::Yes);
    QTest::newRow("no") << int(QMessageBox::No);
}

// A modal box blocks in its own event loop, so a 20 ms timer polls for the active modal
// QMessageBox, records its title and text, and clicks the button for the row's answer.
void TestUpdateCheck::windowAsksAndOpensTheDownloadOnYes()
{
    QFETCH(int, answer);
    setUpdateHost(server->host());
    // The trailing newline in the body must not reach the opened URL.
    server->body = "5.6.1,Thu Dec 17 10:00:00 2026,files/orlith-5.6.1.exe\n";
    QString title, text;
    QTimer answering;
    connect(&answering, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::StandardButton(answer))->click();
    });
    answering.start(20);

    // Only constructing the window is expected to run the check and raise the question. Nothing
    // else is called.
    MainWindow window;
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), 15000);
    QCOMPARE(title, QStringLiteral("Update"));
    QCOMPARE(text, QStringLiteral("A new version of the software is available (5.6.1). Would you like to donwload it now?"));
    if (answer == QMessageBox::Yes) {
        // On Yes, exactly one URL must reach the handler, built from the update host and the
        // reply's path.
        QTRY_COMPARE_WITH_TIMEOUT(openedUrls.size(), 1, 5000);
        QCOMPARE(openedUrls.first(), QUrl(QStringLiteral("https://%1/files/orlith-5.6.1.exe").arg(server->host())));
    } else {
        // On No, a short wait gives any late open a chance to appear before asserting that none
        // did.
        QTest::qWait(200);
        QVERIFY(openedUrls.isEmpty());
    }
}

// Creates the application object and runs the private slots as test functions, calling cleanup
// after each one.
QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
