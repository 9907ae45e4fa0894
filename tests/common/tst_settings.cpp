#include "IsolatedSettings.h"
#include "common/ApplicationError.h"
#include "common/Settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    void absentKeyGivesTheDefault() {
        IsolatedSettings isolated;
        QCOMPARE(ReadSetting(QStringLiteral("Extension"), QStringLiteral("tga")),
                 QStringLiteral("tga"));
        QCOMPARE(ReadSetting(QStringLiteral("LastFolder"), QString()), QString());
    }

    void emptyStoredValueCountsAsPresent() {
        IsolatedSettings isolated;
        WriteSetting(QStringLiteral("Output Folder"), QString());
        QCOMPARE(ReadSetting(QStringLiteral("Output Folder"), QStringLiteral("/desktop/")),
                 QString());
    }

    void laterWriteReplacesEarlier() {
        IsolatedSettings isolated;
        WriteSetting(QStringLiteral("Extension"), QStringLiteral("tga"));
        WriteSetting(QStringLiteral("Extension"), QStringLiteral("*"));
        QCOMPARE(ReadSetting(QStringLiteral("Extension"), QString()), QStringLiteral("*"));
    }

    void everyCharacterCodeRoundTrips_data() {
        QTest::addColumn<QString>("value");
        QString all;
        for (int code = 1; code <= 255; ++code)
            all.append(QChar(code));
        QTest::newRow("codes 1-255 in one value") << all;
        QString reversed = all;
        std::reverse(reversed.begin(), reversed.end());
        QTest::newRow("codes 255-1") << reversed;
        QTest::newRow("control characters only") << QStringLiteral("\x01\t\n\r\x1b\x7f");
        QTest::newRow("separators of INI files") << QStringLiteral("a=b;c,d\\e\"f[g]h#i");
        QTest::newRow("leading and trailing blanks") << QStringLiteral("  x  ");
        QTest::newRow("beyond Latin-1") << QStringLiteral("C:/Bilder/Größe/画像.tga");
    }
    void everyCharacterCodeRoundTrips() {
        QFETCH(QString, value);
        IsolatedSettings isolated;
        WriteSetting(QStringLiteral("Snapshot"), value);
        QCOMPARE(ReadSetting(QStringLiteral("Snapshot"), QStringLiteral("absent")), value);
    }

    void eachSingleCodeRoundTrips() {
        IsolatedSettings isolated;
        for (int code = 1; code <= 255; ++code) {
            const QString value(QChar{code});
            WriteSetting(QStringLiteral("Snapshot"), value);
            QCOMPARE(ReadSetting(QStringLiteral("Snapshot"), QString()), value);
        }
    }

    void unreadableStoreIsAFailureNotTheDefault() {
        IsolatedSettings isolated;
        QDir(isolated.folder()).mkpath(QStringLiteral("Vantorel"));
        QFile file(isolated.folder() + QStringLiteral("/Vantorel/Tarnwick.conf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General\nSnapshot=x\n"); // a section header that never closes
        file.close();
        QVERIFY_THROWS_EXCEPTION(ApplicationError,
                                 ReadSetting(QStringLiteral("Snapshot"), QString()));
    }

    void valuesLiveUnderVendorAndProduct() {
        IsolatedSettings isolated;
        WriteSetting(QStringLiteral("LastFolder"), QStringLiteral("/data/art"));
        const QSettings settings(QStringLiteral("Vantorel"), QStringLiteral("Tarnwick"));
        QCOMPARE(settings.value(QStringLiteral("LastFolder")).toString(),
                 QStringLiteral("/data/art"));
        QVERIFY(settings.fileName().startsWith(isolated.folder()));
    }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
