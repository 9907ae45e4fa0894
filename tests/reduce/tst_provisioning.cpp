/*
 * Checks how a run gets a temporary place and the converter it needs. TemporaryFolder reads TEMP,
 * and RunFolder makes a private folder under it that is removed along with its contents.
 * LoadConverterImage returns the converter bytes the program carries, and PlaceConverter and
 * PlacedConverter put those bytes where they can run. TempVariable swaps TEMP for one scope, so
 * each test chooses the folder these calls see. The noexec tests mount a small file system and are
 * skipped when that cannot be done.
 */
#include "SmallFileSystem.h"
#include "common/ApplicationError.h"
#include "reduce/ConverterImage.h"
#include "reduce/PlacedConverter.h"
#include "reduce/RunFolder.h"
#include "reduce/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace tarnwick::common;
using namespace tarnwick::reduce;
using namespace tarnwick::platform;

namespace {
// Returns an empty array when the file cannot be opened, so a missing converter fails the size
// check below instead of passing unnoticed.
QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Sets "TEMP" for as long as it lives.
class TempVariable {
public:
    // Records whether TEMP was set at all, not just its value, so the destructor can tell an unset
    // variable from an empty one.
    explicit TempVariable(const QByteArray& value)
        : old_(qgetenv("TEMP")), had_(qEnvironmentVariableIsSet("TEMP")) {
        qputenv("TEMP", value);
    }
    // Restores the earlier value, or unsets TEMP if it had none, so later tests start from the
    // environment they had.
    ~TempVariable() {
        if (had_)
            qputenv("TEMP", old_);
        else
            qunsetenv("TEMP");
    }

private:
    QByteArray old_;
    bool had_;
};
} // namespace

class ProvisioningTest : public QObject {
    Q_OBJECT
private slots:
    // An empty TEMP and a TEMP of just "/" are both expected to fall back to QDir::tempPath()
    // instead of being used.
    void temporaryFolderComesFromTemp() {
        QTemporaryDir dir;
        {
            TempVariable temp(dir.path().toLocal8Bit());
            QCOMPARE(TemporaryFolder(), dir.path());
        }
        {
            TempVariable empty("");
            QCOMPARE(TemporaryFolder(), QDir::tempPath());
        }
        {
            TempVariable root("/");
            QCOMPARE(TemporaryFolder(), QDir::tempPath());
        }
        // As Windows sets it: the program keeps it with "/", as every other path.
        TempVariable native(QDir::toNativeSeparators(dir.path()).toLocal8Bit());
        QCOMPARE(TemporaryFolder(), dir.path());
    }

    void runFolderIsPrivateAndGoesWithItsContents() {
        QTemporaryDir temp;
        TempVariable variable(temp.path().toLocal8Bit());
        QString path;
        {
            RunFolder folder;
            QVERIFY(folder.isValid());
            path = folder.path();
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
#ifndef Q_OS_WIN
            // On Windows the mode has no group or others: there the folder is private by the
            // access list it takes from the user's own TEMP, which wine does not keep.
            QCOMPARE(QFile::permissions(path) & 0x7077,
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
            QFile inside(path + "/qarnel12345678.tga");
            QVERIFY(inside.open(QIODevice::WriteOnly));
            inside.write("x");
            inside.close();
            // The file inside is made read-only, so the folder must still go when it holds a file
            // that cannot be written.
            QVERIFY(inside.setPermissions(QFile::ReadOwner));
            // A second folder made while the first lives must get its own path. Leaving the scope
            // destroys both, and the empty listing of TEMP below checks that.
            RunFolder second;
            QVERIFY(second.path() != path);
        }
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void runFolderCannotBeMadeInAMissingFolder() {
        QTemporaryDir temp;
        // TEMP points at a folder that does not exist, so creation fails: the folder is invalid,
        // its path is empty and its error text is set.
        TempVariable variable((temp.path() + "/missing").toLocal8Bit());
        RunFolder folder;
        QVERIFY(!folder.isValid());
        QCOMPARE(folder.path(), QString());
        QVERIFY(!folder.errorString().isEmpty());
    }

    void carriedImageIsTheBuiltConverter() {
        // NCONVERT_PATH is given by the build. The 10000-byte floor catches an empty read before
        // the bytes are compared.
        const QByteArray built = readAll(QStringLiteral(NCONVERT_PATH));
        QVERIFY(built.size() > 10000);
        QCOMPARE(LoadConverterImage(), built);
        // Loaded afresh every time, not handed out once and reused.
        QCOMPARE(LoadConverterImage(), built);
    }

    void placedConverterIsExactAndRuns() {
        QTemporaryDir dir;
        const QString path = dir.filePath(ConverterFileName());
        const QByteArray image = LoadConverterImage();
        PlaceConverter(image, path);
        QCOMPARE(readAll(path), image);
        QVERIFY(QFileInfo(path).isExecutable());
        QCOMPARE(QProcess::execute(path, {QStringLiteral("--version")}), 0);
#ifndef Q_OS_WIN
        // On Windows the mode has no group or others: there the folder is private by the
        // access list it takes from the user's own TEMP, which wine does not keep.
        QCOMPARE(QFile::permissions(path) & 0x7077,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif

        // A file already there is never written through.
        QVERIFY_THROWS_EXCEPTION(ApplicationError, PlaceConverter("other", path));
        QCOMPARE(readAll(path), image);
        // Placing under a parent folder that does not exist must also throw.
        QVERIFY_THROWS_EXCEPTION(ApplicationError,
                                 PlaceConverter(image, dir.filePath("missing/nconvert")));
    }

    void noexecTempRunsTheConverterFromMemory() {
        // Mounts a 64 MB noexec file system, or skips the test with the reason when it cannot be
        // mounted.
        SmallFileSystem noexec({QStringLiteral("size=64m"), QStringLiteral("noexec")});
        if (!noexec.mounted())
            QSKIP(qPrintable(noexec.reason()));
        TempVariable variable(noexec.path().toLocal8Bit());
        RunFolder folder;
        QVERIFY(folder.isValid());
        // With the folder unable to run programs, place() is expected to keep the converter in
        // memory and leave no file in the folder.
        QVERIFY(!FolderAllowsPrograms(folder.path()));

        PlacedConverter placed;
        placed.place(LoadConverterImage(), folder.path());
        QVERIFY(placed.inMemory());
        QCOMPARE(QProcess::execute(placed.program(), {QStringLiteral("--version")}), 0);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
        placed.remove();
        QCOMPARE(placed.program(), QString());
    }

    void noPlaceToRunIsReportedNamingTheFolder() {
        SmallFileSystem noexec({QStringLiteral("size=64m"), QStringLiteral("noexec")});
        if (!noexec.mounted())
            QSKIP(qPrintable(noexec.reason()));
        PlacedConverter placed;
        QString failure;
        try {
            // With false as the third argument, the same kind of folder gives an ApplicationError
            // instead of the in-memory run above. If nothing is thrown, failure stays empty and
            // the check fails, printing it.
            placed.place(LoadConverterImage(), noexec.path(), false);
        } catch (const ApplicationError& e) {
            failure = e.description();
        }
        QVERIFY2(failure.startsWith("Cannot run the converter from \"" + noexec.path() +
                                    "\": its file system does not allow programs to run "
                                    "(mounted noexec)"),
                 qPrintable(failure));
    }

    void ordinaryTempRunsTheConverterFromTheRunFolder() {
        QTemporaryDir temp;
        QVERIFY(FolderAllowsPrograms(temp.path()));
        PlacedConverter placed;
        // In a folder that allows programs, the converter is written as a file named
        // ConverterFileName(), and remove() deletes that file again.
        placed.place(LoadConverterImage(), temp.path());
        QVERIFY(!placed.inMemory());
        QCOMPARE(placed.program(), temp.filePath(ConverterFileName()));
        QCOMPARE(QProcess::execute(placed.program(), {QStringLiteral("--version")}), 0);
        placed.remove();
        QVERIFY(!QFileInfo::exists(temp.filePath(ConverterFileName())));
    }
};

QTEST_GUILESS_MAIN(ProvisioningTest)
#include "tst_provisioning.moc"
