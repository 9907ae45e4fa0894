/*
 * Exercises the common file helpers against real files in a QTemporaryDir that each slot makes for
 * itself and that goes away when the slot returns. The cases pin down edge answers: an empty path
 * is neither a file nor a folder, and a dangling symbolic link does not exist. Removal stays
 * silent when it fails. A failed whole-buffer write reaches the caller as ApplicationError and
 * leaves what was already on disk untouched.
 */
#include "SymbolicLink.h"
#include "common/ApplicationError.h"
#include "common/FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick::common;

namespace {
// Plants a file holding the given bytes; the QVERIFY on open records a failure for the running
// test if the file cannot be created.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}
} // namespace

class FileHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void existenceTests() {
        QTemporaryDir dir;
        const QString file = dir.filePath("a.tga");
        writeFile(file, "x");

        QVERIFY(FileExists(file));
        // FileExists answers true for a folder as well, so only IsFolder tells the two apart.
        QVERIFY(FileExists(dir.path()));
        QVERIFY(!FileExists(dir.filePath("missing.tga")));
        QVERIFY(!FileExists(QString()));

        QVERIFY(IsFolder(dir.path()));
        QVERIFY(!IsFolder(file));
        QVERIFY(!IsFolder(dir.filePath("missing")));
        QVERIFY(!IsFolder(QString()));
    }

    void aDanglingLinkDoesNotExist() {
        QTemporaryDir dir;
        // The link points at a name that is never created, so it dangles from the start.
        const bool linked = MakeSymbolicLink(dir.filePath("nowhere"), dir.filePath("dangling"));
#ifdef Q_OS_WIN
        // Only on Windows may the system refuse the link; elsewhere a refusal is a real failure at
        // the QVERIFY below.
        if (!linked)
            QSKIP("the system refuses symbolic links here (wine has none; Windows only with "
                  "developer mode or the right to make them)");
#endif
        QVERIFY(linked);
        // The link itself is on disk but its target is not, and the expected answer is false.
        QVERIFY(!FileExists(dir.filePath("dangling")));
    }

    void removeFileTakesReadOnlyFilesAndIgnoresFailures() {
        QTemporaryDir dir;
        const QString plain = dir.filePath("plain.tga");
        const QString readOnly = dir.filePath("locked.tga");
        writeFile(plain, "1");
        writeFile(readOnly, "2");
        // Only the owner-read bit is left, so the file is read-only; RemoveFile must still delete
        // it.
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner);

        RemoveFile(plain);
        RemoveFile(readOnly);
        // A name that never existed and an empty path must pass without throwing.
        RemoveFile(dir.filePath("never-there.tga"));
        RemoveFile(QString());

        QVERIFY(!QFile::exists(plain));
        QVERIFY(!QFile::exists(readOnly));
    }

    void writeBytesWritesEveryByte() {
        QTemporaryDir dir;
        QByteArray bytes;
        // 70,000 bytes, more than 64 KiB; since 7 shares no factor with 256, the values cycle
        // through every byte, e.g. i = 37 gives 259, stored as 3.
        for (int i = 0; i < 70000; ++i)
            bytes.append(char(i * 7));
        const QString path = dir.filePath("nconvert");
        WriteBytesToFile(bytes, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    void writeBytesFailuresReachTheCaller() {
        QTemporaryDir dir;
        const QString existing = dir.filePath("existing");
        writeFile(existing, "keep me");
        // The target already exists, so the write must throw and "keep me" must survive; the file
        // is not truncated first.
        QVERIFY_THROWS_EXCEPTION(ApplicationError, WriteBytesToFile("new", existing));
        QFile file(existing);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));

        // A missing parent folder is not created; the write fails with ApplicationError instead.
        QVERIFY_THROWS_EXCEPTION(ApplicationError,
                                 WriteBytesToFile("x", dir.filePath("no/such/folder/file")));
    }
};

QTEST_GUILESS_MAIN(FileHelpersTest)
#include "tst_filehelpers.moc"
