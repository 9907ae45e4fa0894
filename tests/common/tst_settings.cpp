/*
 * Tests the settings layer through its free functions: WriteSetting stores a value at once,
 * WriteSettingSoon makes it visible to ReadSetting at once but leaves the file to be written later
 * in one go, and FlushSettings writes whatever is still waiting. Each test opens an
 * IsolatedSettings first, and the store lives under its folder(), as the last test checks. A store
 * that cannot be parsed makes ReadSetting throw ApplicationError. WriteSetting keeps a copy of
 * that store and then writes a new one. Results are checked against the file itself, read through
 * StoredValue, as well as through ReadSetting.
 */
#include "IsolatedSettings.h"
#include "SmallFileSystem.h"
#include "common/ApplicationError.h"
#include "common/DeferredSettings.h"
#include "common/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <optional>
#include <sys/stat.h>
#include <thread>

using namespace tarnwick::common;

namespace {
// Returns the store's inode number, or 0 when stat fails. The tests expect a completed write to
// leave the store with a new inode, so an unchanged inode means the pending value has not been
// written yet.
quint64 Inode(const QString& path) {
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// What the store's file holds, read past every cache.
QString StoredValue(const QString& store, const QString& key) {
    // The copy sits under a new path in a directory that is removed on return, so the fresh
    // QSettings reading it cannot answer from anything held for the store's own path. A key
    // missing from the file comes back as an empty QString.
    QTemporaryDir copy;
    QFile::copy(store, copy.filePath("copy.ini"));
    return QSettings(copy.filePath("copy.ini"), QSettings::IniFormat).value(key).toString();
}
} // namespace

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    // An absent key yields the given default unchanged, a null QString included.
    void absentKeyGivesTheDefault() {
        IsolatedSettings isolated;
        QCOMPARE(ReadSetting(QStringLiteral("Extension"), QStringLiteral("tga")),
                 QStringLiteral("tga"));
        QCOMPARE(ReadSetting(QStringLiteral("LastFolder"), QString()), QString());
    }

    // Presence decides, not emptiness: a key stored with an empty value reads back empty rather
    // than as the default passed in.
    void emptyStoredValueCountsAsPresent() {
        IsolatedSettings isolated;
        WriteSetting(QStringLiteral("Output Folder"), QString());
        QCOMPARE(ReadSetting(QStringLiteral("Output Folder"), QStringLiteral("/desktop/")),
                 QString());
    }

    // Two direct writes to one key: only the second value is read back.
    void laterWriteReplacesEarlier() {
        IsolatedSettings isolated;
        WriteSetting(QStringLiteral("Extension"), QStringLiteral("tga"));
        WriteSetting(QStringLiteral("Extension"), QStringLiteral("*"));
        QCOMPARE(ReadSetting(QStringLiteral("Extension"), QString()), QStringLiteral("*"));
    }

    // Six rows: codes 1 to 255 in one string, the same string reversed, control characters only,
    // the characters INI files treat specially, padding blanks, and characters beyond Latin-1. The
    // range starts at 1, so code 0 is in none of them.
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
    // Each row is written and read under one key in its own isolated store. The default "absent"
    // would show up if the key were lost.
    void everyCharacterCodeRoundTrips() {
        QFETCH(QString, value);
        IsolatedSettings isolated;
        WriteSetting(QStringLiteral("Snapshot"), value);
        QCOMPARE(ReadSetting(QStringLiteral("Snapshot"), QStringLiteral("absent")), value);
    }

    // One store serves all 255 writes, so each single-character value must also replace the one
    // before it under the same key.
    void eachSingleCodeRoundTrips() {
        IsolatedSettings isolated;
        for (int code = 1; code <= 255; ++code) {
            const QString value(QChar{code});
            WriteSetting(QStringLiteral("Snapshot"), value);
            QCOMPARE(ReadSetting(QStringLiteral("Snapshot"), QString()), value);
        }
    }

    // The file is put by hand at the path the store uses under the isolated folder. Parsing it
    // must raise ApplicationError rather than hand back the empty default.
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

    // The loop runs twice. On the first pass kept is "", so the unreadable store must reappear as
    // "<store>.unreadable". On the second pass that name is taken, kept is ".unreadable" and
    // non-empty, so the expected copy is "<store>.unreadable-2". In both passes the new write must
    // succeed and read back "png" rather than the default "tga".
    void unreadableStoreIsKeptBeforeANewOneIsWritten() {
        IsolatedSettings isolated;
        QDir(isolated.folder()).mkpath(QStringLiteral("Vantorel"));
        const QString store = isolated.folder() + QStringLiteral("/Vantorel/Tarnwick.conf");
        const QByteArray unreadable = "[General\nSnapshot=x\n";
        for (const char* kept : {"", ".unreadable"}) {
            QFile file(store);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(unreadable);
            file.close();
            WriteSetting(QStringLiteral("Extension"), QStringLiteral("png"));
            QCOMPARE(ReadSetting(QStringLiteral("Extension"), QStringLiteral("tga")),
                     QStringLiteral("png"));
            // An earlier copy is never overwritten either.
            const QString backup = store + ".unreadable" + (*kept ? "-2" : "");
            QFile copy(backup);
            QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(backup));
            QCOMPARE(copy.readAll(), unreadable);
        }
    }

    // Two ways to make a write fail: a directory where the store file should be, or a store on a
    // file system remounted read-only.
    void failedWriteIsReportedAndLaterReadsStillWork_data() {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("folder in the store's place") << "folder";
        QTest::newRow("read-only store") << "read-only";
    }
    // The message must name the key and end with the system's error text for the blocker. kept
    // follows what "Extension" should read afterwards: the default "tga" when nothing was ever
    // stored, or "png" when it was stored before the file system went read-only.
    void failedWriteIsReportedAndLaterReadsStillWork() {
        QFETCH(QString, blocker);
        IsolatedSettings isolated;
        std::optional<SmallFileSystem> small;
        const QString store = isolated.folder() + QStringLiteral("/Vantorel/Tarnwick.conf");
        QString kept = QStringLiteral("tga"); // what "Extension" reads after the failure
        if (blocker == "folder") {
            // Creating the store's own path as a directory makes opening it as a file fail.
            QVERIFY(QDir().mkpath(store));
        } else {
            // Root writes a read-only file anyway: only a read-only file system stops it.
            small.emplace(QStringList{QStringLiteral("size=1m")});
            if (!small->mounted())
                QSKIP(qPrintable(small->reason()));
            // Both formats are pointed at the small file system, so the store lands there
            // whichever format the settings use.
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, small->path());
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, small->path());
            WriteSetting(QStringLiteral("Extension"), QStringLiteral("png"));
            // "Extension" is stored before this step, so the later read has a real value to
            // return, not just the default.
            QVERIFY(small->makeReadOnly());
            kept = QStringLiteral("png");
        }

        QString failure;
        try {
            WriteSetting(QStringLiteral("LastFolder"), QStringLiteral("/srv/art"));
        } catch (const ApplicationError& e) {
            failure = e.description();
        }
        QVERIFY2(
            failure.startsWith(QStringLiteral("Cannot store the setting \"LastFolder\" in \"")),
            qPrintable(failure));
        QVERIFY2(failure.endsWith(blocker == "folder"
                                      ? QStringLiteral("\": Is a directory")
                                      : QStringLiteral("\": Read-only file system")),
                 qPrintable(failure));
        // Later reads return what is stored, or the default, and never fail.
        for (int i = 0; i < 2; ++i) {
            // Read twice, so a failed write must not leave a state that makes a second read fail
            // or answer differently.
            QCOMPARE(ReadSetting(QStringLiteral("Extension"), QStringLiteral("tga")), kept);
            QCOMPARE(ReadSetting(QStringLiteral("LastFolder"), QStringLiteral("none")),
                     QStringLiteral("none"));
        }
        // small is only engaged in the read-only case. In the folder case the paths were never
        // moved.
        if (small) {
            // Put back so the cleanup can unmount it.
            QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, isolated.folder());
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, isolated.folder());
        }
    }

    // Four delayed writes to one key. Only the last, "/srv", may be read at once. The file's inode
    // and modification time must stay as the direct write left them. QTRY_VERIFY then polls, up to
    // its default timeout, until the store has been written, and the file must hold "/srv".
    void laterWritesAreStoredTogetherAndSeenAtOnce() {
        IsolatedSettings isolated;
        WriteSetting(QStringLiteral("Extension"), QStringLiteral("tga"));
        // A QSettings made with the same vendor and product names reports the store's path. The
        // store was created by the direct write just before.
        const QString store =
            QSettings(QStringLiteral("Vantorel"), QStringLiteral("Tarnwick")).fileName();
        const QDateTime written = QFileInfo(store).lastModified();
        const quint64 inode = Inode(store);
        for (const char* text : {"/", "/s", "/sr", "/srv"})
            WriteSettingSoon(QStringLiteral("Output Folder"), QString::fromLatin1(text));
        QCOMPARE(ReadSetting(QStringLiteral("Output Folder"), QString()), QStringLiteral("/srv"));
        QCOMPARE(Inode(store), inode); // not written yet
        QCOMPARE(QFileInfo(store).lastModified(), written);
        // Written by itself a little later, once.
        QTRY_VERIFY(Inode(store) != inode);
        QCOMPARE(StoredValue(store, QStringLiteral("Output Folder")), QStringLiteral("/srv"));
    }

    // The watchdog polls every 10 ms for up to 500 rounds, about 5 s, then unlocks. That is longer
    // than the 4000 ms the main thread waits for BackgroundSettingsWriting() to turn true. So
    // waitedWithEventsGoingOn is only true if the write started while the lock was still held and
    // the event loop kept running. Until release, the value is readable but absent from the file.
    void restedValuesAreWrittenWhileEventsGoOn() {
        IsolatedSettings isolated;
        WriteSetting(QStringLiteral("Extension"), QStringLiteral("tga"));
        const QString store = QSettings("Vantorel", "Tarnwick").fileName();
        // Another writer holds the store: the write that follows the rest has to wait.
        QLockFile held(store + ".lock");
        QVERIFY(held.lock());
        std::atomic<bool> released = false;
        // exchange lets exactly one of the two threads unlock, whichever calls release first.
        const auto release = [&] {
            if (!released.exchange(true))
                held.unlock();
        };
        // Should the wait hold the event loop up, it ends after a while and the checks
        // below fail instead of hanging.
        std::thread watchdog([&] {
            for (int i = 0; i < 500 && !released; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            release();
        });
        WriteSettingSoon(QStringLiteral("Output Folder"), QStringLiteral("/srv/out"));
        QTRY_VERIFY_WITH_TIMEOUT(BackgroundSettingsWriting(), 4000);
        // Taken before the test releases the lock itself. If the wait had kept the event loop from
        // running until the watchdog gave up, released would already be true here.
        const bool waitedWithEventsGoingOn = !released;
        QCOMPARE(ReadSetting(QStringLiteral("Output Folder"), QStringLiteral("none")),
                 QStringLiteral("/srv/out"));
        QCOMPARE(StoredValue(store, QStringLiteral("Output Folder")), QString());
        release();
        watchdog.join();
        QVERIFY(waitedWithEventsGoingOn);
        // Once the lock is free, the background write must finish and put the value in the file.
        QTRY_VERIFY(!BackgroundSettingsWriting());
        QCOMPARE(StoredValue(store, QStringLiteral("Output Folder")), QStringLiteral("/srv/out"));
    }

    // FlushSettings writes a waiting value at once. Then a waiting write and a direct write to the
    // same key: the direct one must win both in reads and in the file, so flushing must not put
    // the older waiting value back.
    void flushWritesWhatIsWaiting() {
        IsolatedSettings isolated;
        WriteSettingSoon(QStringLiteral("Output Folder"), QStringLiteral("/out/"));
        FlushSettings();
        const QString store =
            QSettings(QStringLiteral("Vantorel"), QStringLiteral("Tarnwick")).fileName();
        QCOMPARE(StoredValue(store, QStringLiteral("Output Folder")), QStringLiteral("/out/"));
        // A direct write replaces a waiting one for the same key.
        WriteSettingSoon(QStringLiteral("Output Folder"), QStringLiteral("/older/"));
        WriteSetting(QStringLiteral("Output Folder"), QStringLiteral("/newer/"));
        FlushSettings();
        QCOMPARE(ReadSetting(QStringLiteral("Output Folder"), QString()),
                 QStringLiteral("/newer/"));
        QCOMPARE(StoredValue(store, QStringLiteral("Output Folder")), QStringLiteral("/newer/"));
    }

    // A QSettings opened by the vendor and product names sees the written value, and its file lies
    // under the isolated folder.
    void valuesLiveUnderVendorAndProduct() {
        IsolatedSettings isolated;
        WriteSetting(QStringLiteral("LastFolder"), QStringLiteral("/data/art"));
        const QSettings settings(QStringLiteral("Vantorel"), QStringLiteral("Tarnwick"));
        QCOMPARE(settings.value(QStringLiteral("LastFolder")).toString(),
                 QStringLiteral("/data/art"));
        QVERIFY(settings.fileName().startsWith(isolated.folder()));
    }
};

// Runs the tests under a QCoreApplication with no GUI. Its event loop is what the QTRY macros spin
// while they wait.
QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
