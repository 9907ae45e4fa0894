/*
 * Checks the exact text FormatFileSize gives for byte counts in a chosen QLocale, and what
 * ReadFileSize answers for real, missing, unreadable and special files. The data table fixes the
 * US English strings, including the empty string for counts below two. A separate test swaps in
 * the German and C locales to show which separators come from the locale. ReadFileSize is expected
 * to answer zero, never fail or block, for anything it cannot read as a regular file, and to
 * report sizes past 32 bits exactly.
 */
#include "common/FileSizes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace tarnwick::common;

class FileSizesTest : public QObject {
    Q_OBJECT
private slots:
    void formatsInEnglishSettings_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Units are powers of 1024: "1 KB" is 1,024 bytes and "1 MB" is 1,048,576.
        const qint64 MiB = 1024 * 1024;
        const qint64 GiB = 1024 * MiB;
        // Counts of 1 or less, negatives included, format to an empty string rather than to a
        // number.
        QTest::newRow("zero") << qint64(0) << "";
        QTest::newRow("one") << qint64(1) << "";
        QTest::newRow("negative") << qint64(-5) << "";
        QTest::newRow("two bytes") << qint64(2) << "2 Bytes";
        QTest::newRow("largest byte count") << qint64(1023) << "1,023 Bytes";
        QTest::newRow("one KB") << qint64(1024) << "1 KB";
        // Below a megabyte the KB count is whole: 1536/1024 = 1.5 rounds up to 2, while 1535/1024
        // = 1.499 rounds down to 1.
        QTest::newRow("1.5 KB rounds half away") << qint64(1536) << "2 KB";
        QTest::newRow("just under 1.5 KB") << qint64(1535) << "1 KB";
        // 1,048,575 bytes is 1023.999 KB; the unit follows the unrounded count, so it reads "1,024
        // KB" rather than switching to MB.
        QTest::newRow("KB rounds up to 1,024") << qint64(1048575) << "1,024 KB";
        // From a megabyte up the value keeps at most two decimals, and a whole value still shows
        // the decimal separator with nothing after it.
        QTest::newRow("one MB keeps its separator") << MiB << "1. MB";
        QTest::newRow("1.5 MB") << qint64(1.5 * MiB) << "1.5 MB";
        QTest::newRow("1.25 MB") << qint64(1.25 * MiB) << "1.25 MB";
        // 1.05 MiB truncates to 1,101,004 bytes, plus one is 1,101,005, which is 1.0500002 MB; the
        // zero after the separator must stay.
        QTest::newRow("1.05 MB keeps the inner zero") << qint64(1.05 * MiB) + 1 << "1.05 MB";
        QTest::newRow("1.999 MB rounds to 2.") << qint64(1.999 * MiB) << "2. MB";
        // 1.995 MiB truncates to 2,091,909, plus one is 2,091,910 = 1.9950008 MB, which rounds up
        // to 2.00 and shows as "2. MB".
        QTest::newRow("1.995 MB rounds half away") << qint64(1.995 * MiB) + 1 << "2. MB";
        QTest::newRow("1,023.5 MB groups") << qint64(1023.5 * MiB) << "1,023.5 MB";
        QTest::newRow("one GB") << GiB << "1. GB";
        // 2,147,483,647 bytes is a hair under 2 GiB and rounds to "2. GB".
        QTest::newRow("largest 32-bit count") << qint64(2147483647) << "2. GB";
        QTest::newRow("3 GiB, past 32 bits") << 3 * GiB << "3. GB";
        // Wrapped to 32 bits this count would be 512 MiB; "4.5 GB" shows that all 64 bits are
        // used.
        QTest::newRow("4.5 GiB, not taken modulo 4 GiB") << qint64(4.5 * GiB) << "4.5 GB";
        QTest::newRow("1,500 GiB groups") << 1500 * GiB << "1,500. GB";
    }
    void formatsInEnglishSettings() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(FormatFileSize(bytes, QLocale(QLocale::English, QLocale::UnitedStates)), text);
    }

    void separatorsFollowTheLocale() {
        const QLocale german(QLocale::German, QLocale::Germany);
        // German groups with "." and marks decimals with ",", so 1023 reads "1.023" and a whole
        // megabyte reads "1, MB".
        QCOMPARE(FormatFileSize(1023, german), QStringLiteral("1.023 Bytes"));
        QCOMPARE(FormatFileSize(qint64(1023.5 * 1024 * 1024), german),
                 QStringLiteral("1.023,5 MB"));
        QCOMPARE(FormatFileSize(1024 * 1024, german), QStringLiteral("1, MB"));
        // The C locale leaves out group separators unless told otherwise; the mask
        // always groups.
        QCOMPARE(FormatFileSize(1023, QLocale::c()), QStringLiteral("1,023 Bytes"));
    }

    void readsSizesAndZeroForWhatCannotBeRead() {
        QTemporaryDir dir;
        QFile file(dir.filePath("a.tga"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1500, 'x'));
        file.close();
        QCOMPARE(ReadFileSize(file.fileName()), qint64(1500));
        QCOMPARE(ReadFileSize(dir.filePath("missing.tga")), qint64(0));
        // A folder reads as zero, like a missing or an empty path.
        QCOMPARE(ReadFileSize(dir.path()), qint64(0));
        QCOMPARE(ReadFileSize(QString()), qint64(0));
    }

    void zeroForAFileThatCannotBeOpened() {
        QTemporaryDir dir;
        QFile file(dir.filePath("locked.tga"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(900, 'x'));
        file.close();
        // With only the write bit left an ordinary user cannot read the file; the probe below
        // skips the test for users whose reads ignore permissions.
        QVERIFY(QFile::setPermissions(file.fileName(), QFileDevice::WriteOwner));
        QFile probe(file.fileName());
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("This user reads files whatever their permissions say");
        QCOMPARE(ReadFileSize(file.fileName()), qint64(0));
    }

    void zeroForAPipeWithoutWaitingForAWriter() {
#ifdef Q_OS_UNIX
        QTemporaryDir dir;
        const QString path = dir.filePath("pipe.tga");
        // A FIFO has no size, and opening one for reading normally blocks until a writer appears;
        // ReadFileSize must return zero without hanging.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QCOMPARE(ReadFileSize(path), qint64(0));
#else
        QSKIP("No named pipes in the file system here");
#endif
    }

    void readsSizesPast4GiB() {
        // A sparse file: the size is real, the disk space is not spent.
        QTemporaryDir dir;
        QFile file(dir.filePath("huge.tga"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 5 GiB + 7 = 5,368,709,127 bytes, beyond both signed and unsigned 32-bit ranges.
        const qint64 size = 5LL * 1024 * 1024 * 1024 + 7;
        if (!file.resize(size))
            QSKIP("The file system here cannot hold a sparse 5 GiB file");
        file.close();
        QCOMPARE(ReadFileSize(file.fileName()), size);
        // 5,368,709,127 bytes is 5.0000000065 GiB, so it formats as "5. GB".
        QCOMPARE(FormatFileSize(size, QLocale(QLocale::English, QLocale::UnitedStates)),
                 QStringLiteral("5. GB"));
    }
};

QTEST_GUILESS_MAIN(FileSizesTest)
#include "tst_filesizes.moc"
