/*
 * Checks that SettingsStore reads the theme and accent from the General group, with defaults for
 * absent or bad values, both from the user-scope store and from a QSettings object the caller
 * passes in. initTestCase must run first: it points the native and INI user-scope paths at a
 * temporary folder, so every QSettings built from the organisation and application names writes
 * there. Each data row writes raw values through its own QSettings and closes it before calling
 * the SettingsStore readers, which then see that file.
 */
#include "settingsstore.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// Every test reads a store in a temporary folder, never the user's own.
class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsThemeAndAccentWithDefaults_data();
    void readsThemeAndAccentWithDefaults();
    void readsAStoreTheCallerHolds();
    void readsAHandWrittenFile();

private:
    // Lives for the whole run, so every row shares one store file; QTemporaryDir deletes the
    // folder and all stores in it when the test object goes.
    QTemporaryDir configDir;
};

void TestSettingsStore::initTestCase()
{
    QVERIFY(configDir.isValid());
    // Both formats are redirected to the same folder, and each row checks the resulting file name
    // starts with it.
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configDir.path());
}

void TestSettingsStore::readsThemeAndAccentWithDefaults_data()
{
    QTest::addColumn<QVariant>("theme");
    QTest::addColumn<QVariant>("accent");
    QTest::addColumn<int>("expectedTheme");
    QTest::addColumn<QRgb>("expectedAccent");

    const QRgb blue = 0xFF2A82DA;
    // An invalid QVariant means the key is not written at all, so this row gives the defaults:
    // theme 1 and the blue accent.
    QTest::newRow("empty store") << QVariant() << QVariant() << 1 << blue;
    QTest::newRow("light theme") << QVariant(0) << QVariant() << 0 << blue;
    QTest::newRow("theme as text") << QVariant("1") << QVariant() << 1 << blue;
    QTest::newRow("unknown theme kept") << QVariant(7) << QVariant() << 7 << blue;
    // Text that is no number reads as theme 0, not the default 1, while an out-of-range number
    // such as 7 comes back unchanged.
    QTest::newRow("theme that is no number") << QVariant("abc") << QVariant() << 0 << blue;
    QTest::newRow("accent unsigned") << QVariant() << QVariant(uint(0xFF2A82DA)) << 1 << blue;
    // The same bits stored as a signed qint32 are negative, yet must give the same colour as the
    // unsigned form.
    QTest::newRow("accent signed") << QVariant() << QVariant(qint32(0xFF2A82DA)) << 1 << blue;
    QTest::newRow("accent half transparent") << QVariant() << QVariant(uint(0x80102030)) << 1 << QRgb(0x80102030);
    // A non-numeric accent gives QRgb 0, fully transparent black, not the default blue.
    QTest::newRow("accent that is no number") << QVariant() << QVariant("red") << 1 << QRgb(0);
}

void TestSettingsStore::readsThemeAndAccentWithDefaults()
{
    QFETCH(QVariant, theme);
    QFETCH(QVariant, accent);
    QFETCH(int, expectedTheme);
    QFETCH(QRgb, expectedAccent);

    {
        // Built from the names SettingsStore uses, so it writes the file the no-argument readers
        // open.
        QSettings store(SettingsStore::organisationName, SettingsStore::applicationName);
        QVERIFY(store.fileName().startsWith(configDir.path()));
        // Rows share one file, so keys left by the previous row are dropped first.
        store.clear();
        store.beginGroup("General");
        if (theme.isValid())
            store.setValue("theme", theme);
        if (accent.isValid())
            store.setValue("accent", accent);
        store.endGroup();
        store.sync();
        QCOMPARE(store.status(), QSettings::NoError);
    }

    QCOMPARE(SettingsStore::theme(), expectedTheme);
    const QColor colour = SettingsStore::accent();
    QCOMPARE(colour.rgba(), expectedAccent);
    QCOMPARE(colour.alpha(), int(qAlpha(expectedAccent)));
}

void TestSettingsStore::readsAStoreTheCallerHolds()
{
    const QString path = configDir.filePath("held.conf");
    {
        QSettings writer(path, QSettings::IniFormat);
        writer.setValue("General/theme", 0);
        writer.setValue("General/accent", uint(0xFF102030));
    }
    // The writer's scope has ended, so its values are in the file before this second object reads
    // it.
    QSettings store(path, QSettings::IniFormat);
    QCOMPARE(SettingsStore::theme(store), 0);
    QCOMPARE(SettingsStore::accent(store), QColor(0x10, 0x20, 0x30));
    QCOMPARE(store.group(), QString()); // the group is left again
}

void TestSettingsStore::readsAHandWrittenFile()
{
    // Written as the README tells users to: Qt keeps a group named General under "[%General]".
    const QString path = configDir.filePath("TARVEL_Software/Orlith.conf");
    // The organisation folder must exist before QFile can create the file inside it.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The accent 4294901760 is 0xFFFF0000 written as a decimal number, which the readers
        // return as opaque red.
        file.write("[%General]\n"
                   "theme=0\n"
                   "accent=4294901760\n"
                   "updateHost=updates.example.com:8443\n");
    }
    // Confirms the hand-written path is the file the default store resolves to, so the following
    // reads come from it.
    QCOMPARE(QSettings(SettingsStore::organisationName, SettingsStore::applicationName).fileName(), path);

    QCOMPARE(SettingsStore::theme(), 0);
    QCOMPARE(SettingsStore::accent(), QColor(255, 0, 0));
    QCOMPARE(SettingsStore::updateHost(), QStringLiteral("updates.example.com:8443"));
    // After removal the same call must give an empty string, so updateHost reads the file again on
    // each call.
    QFile::remove(path);
    QCOMPARE(SettingsStore::updateHost(), QString());
}

QTEST_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
