/*
 * Exercises the safe-copy layer against real folders, links, a small file system and child
 * processes: CopyFileSafely, and the TargetFolder and StagedCopy pair. A StagedCopy writes into a
 * TargetFolder and gives the bytes the destination name only on commit(); sync() and
 * TargetFolder::syncEntries() flush them first. Failures arrive as ApplicationError with the
 * description Cannot save "destination": cause. Each refusal must leave the folder listing and any
 * link target as they were. HOME and XDG_DATA_HOME point into a private folder for the whole run,
 * so a replaced older copy can be found in its trash.
 */
#include "GoneProcess.h"
#include "SmallFileSystem.h"
#include "TgaFiles.h"
#include "common/ApplicationError.h"
#include "common/SafeCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <unistd.h>

using namespace tarnwick::common;

namespace {
// Returns the ApplicationError description, or "(no failure)" so a missing throw shows up as a
// mismatch in QCOMPARE.
QString FailureOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const ApplicationError& e) {
        return e.description();
    }
    return QStringLiteral("(no failure)");
}

// Hidden and system entries are listed too, sorted by name, so a leftover hidden temporary shows
// in every comparison.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

class SafeCopyTest : public QObject {
    Q_OBJECT
    // A home and a trash of its own: what a copy replaces lands there.
    QTemporaryDir home_;
    // Read when the test object is built, before initTestCase changes HOME, so cleanupTestCase can
    // put it back.
    QByteArray oldHome_ = qgetenv("HOME");

private slots:
    void initTestCase() {
        qputenv("HOME", home_.path().toLocal8Bit());
        // Under XDG_DATA_HOME the trash is the Trash folder, so a replaced copy is looked for in
        // data/Trash/files.
        qputenv("XDG_DATA_HOME", (home_.path() + "/data").toLocal8Bit());
    }
    void cleanupTestCase() {
        qputenv("HOME", oldHome_);
        // XDG_DATA_HOME is removed, not restored, at the end.
        qunsetenv("XDG_DATA_HOME");
    }

    void copiesAndReplacesAnOlderFile() {
        QTemporaryDir dir;
        WriteBytes(dir.filePath("from"), "new bytes");
        // The older content is longer than the new, so writing in place without truncating would
        // leave its tail behind.
        WriteBytes(dir.filePath("to"), "the older copy, longer than the new one");
        CopyFileSafely(dir.filePath("from"), dir.filePath("to"));
        QCOMPARE(ReadBytes(dir.filePath("to")), QByteArray("new bytes"));
        // No temporary is left beside the two names.
        QCOMPARE(Entries(dir.path()), QStringList({"from", "to"}));
        // The replaced file went to the trash under its own name rather than being deleted.
        QCOMPARE(ReadBytes(home_.path() + "/data/Trash/files/to"),
                 QByteArray("the older copy, longer than the new one"));
    }

    void refusals_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("cause");
        QTest::newRow("link to a file outside") << "link"
                                                << "a symbolic link is in its place";
        QTest::newRow("dangling link") << "dangling"
                                       << "a symbolic link is in its place";
        QTest::newRow("folder") << "folder"
                                << "Is a directory";
        QTest::newRow("read-only file") << "read-only"
                                        << "Permission denied";
    }
    void refusals() {
        QFETCH(QString, planted);
        QFETCH(QString, cause);
        QTemporaryDir out;
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath("victim-notes.txt");
        WriteBytes(victim, "the victim's notes");
        WriteBytes(out.filePath("working"), "reduced bytes");
        const QString destination = out.filePath("v00-reduced.tga");
        // Each row plants something at the destination before the copy: a link to a file
        // elsewhere, a link to a name not yet made, a folder, or a read-only file.
        if (planted == "link")
            QVERIFY(QFile::link(victim, destination));
        else if (planted == "dangling")
            QVERIFY(QFile::link(elsewhere.filePath("not-yet"), destination));
        else if (planted == "folder")
            QVERIFY(QDir().mkpath(destination));
        else {
            WriteBytes(destination, "read-only");
            QVERIFY(QFile::setPermissions(destination, QFile::ReadOwner));
        }
        const QStringList before = Entries(out.path());

        // Links get a fixed cause; the other rows get the system's error text.
        QCOMPARE(FailureOf([&] { CopyFileSafely(out.filePath("working"), destination); }),
                 QStringLiteral("Cannot save \"%1\": %2").arg(destination, cause));
        // A refused copy leaves no temporary in the output folder.
        QCOMPARE(Entries(out.path()), before);
        QCOMPARE(ReadBytes(victim), QByteArray("the victim's notes"));
        // Following the dangling link would have created "not-yet"; it must still be absent.
        QVERIFY(!QFileInfo::exists(elsewhere.filePath("not-yet")));
        // The planted link stays in place, still pointing at the victim.
        if (planted == "link")
            QCOMPARE(QFileInfo(destination).symLinkTarget(), victim);
    }

    void linkPlantedWhileCopyingIsReplacedNotWrittenThrough() {
        QTemporaryDir out;
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath("victim");
        WriteBytes(victim, "untouched");
        WriteBytes(out.filePath("working"), "reduced");
        TargetFolder folder(out.path());
        // The copy is staged before the link appears, so only the check done at commit() can catch
        // it.
        StagedCopy copy(folder, out.filePath("working"), "photo-reduced.tga");
        QVERIFY(QFile::link(victim, out.filePath("photo-reduced.tga")));
        QCOMPARE(FailureOf([&] { copy.commit(); }),
                 QStringLiteral("Cannot save \"%1\": a symbolic link is in its place")
                     .arg(out.filePath("photo-reduced.tga")));
        // commit() refuses, and the victim keeps its bytes.
        QCOMPARE(ReadBytes(victim), QByteArray("untouched"));
    }

    // The folder a save began in is the one it ends in: renamed while the save runs, with
    // a link or another folder put at its old path, it still takes every copy, and nothing
    // is written through its old path.
    void folderSwappedWhileSavingStillTakesTheCopy_data() {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("whileCopying");
        QTest::newRow("link, before the copy") << "link" << false;
        QTest::newRow("link, before its name") << "link" << true;
        QTest::newRow("other folder, before the copy") << "folder" << false;
        QTest::newRow("other folder, before its name") << "folder" << true;
    }
    void folderSwappedWhileSavingStillTakesTheCopy() {
        QFETCH(QString, planted);
        QFETCH(bool, whileCopying);
        QTemporaryDir parent;
        QTemporaryDir elsewhere;
        const QString path = parent.filePath("out");
        const QString moved = parent.filePath("moved");
        QVERIFY(QDir().mkpath(path));
        WriteBytes(parent.filePath("working"), "reduced");
        // Moves the real folder aside, then puts a link to elsewhere or a fresh empty folder at
        // its old path; false if either step fails.
        const auto swap = [&] {
            return QDir().rename(path, moved) &&
                   (planted == "link" ? QFile::link(elsewhere.path(), path) : QDir().mkpath(path));
        };

        // Opened on the original folder before any swap; it keeps referring to that folder after
        // the rename.
        TargetFolder folder(path);
        if (!whileCopying)
            QVERIFY(swap());
        // The optional lets reset() destroy the copy before syncEntries() while the folder object
        // still lives.
        std::optional<StagedCopy> copy;
        copy.emplace(folder, parent.filePath("working"), "photo-reduced.tga");
        if (whileCopying)
            QVERIFY(swap());
        copy->sync();
        copy->commit();
        copy.reset();
        folder.syncEntries();

        // The copy lands in the renamed folder, not behind the new link or in the new folder at
        // the old path.
        QCOMPARE(Entries(moved), QStringList{"photo-reduced.tga"});
        QCOMPARE(ReadBytes(moved + "/photo-reduced.tga"), QByteArray("reduced"));
        QCOMPARE(Entries(elsewhere.path()), QStringList());
        if (planted == "folder")
            QCOMPARE(Entries(path), QStringList());
        // stillThere() is false because whatever is at the old path now is not the folder that was
        // opened.
        QVERIFY(!folder.stillThere());
    }

    void missingSourceNamesBothFiles() {
        QTemporaryDir out;
        // The source is never created.
        const QString source = out.filePath("qarnel12345678.tga");
        const QString destination = out.filePath("photo-reduced.tga");
        // The destination comes first, then "cannot read" with the source and the system's error
        // text.
        QCOMPARE(FailureOf([&] { CopyFileSafely(source, destination); }),
                 QStringLiteral("Cannot save \"%1\": cannot read \"%2\": No such file or directory")
                     .arg(destination, source));
        // A missing source leaves neither a destination nor a temporary.
        QCOMPARE(Entries(out.path()), QStringList());
    }

    void uncommittedCopyLeavesNothing() {
        QTemporaryDir out;
        WriteBytes(out.filePath("working"), "bytes");
        {
            TargetFolder folder(out.path());
            StagedCopy copy(folder, out.filePath("working"), "photo-reduced.tga");
            // The source only: the copy has no name until it is committed.
            QCOMPARE(Entries(out.path()), QStringList{"working"});
            QVERIFY(!QFileInfo::exists(out.filePath("photo-reduced.tga")));
        }
        // Destroying an uncommitted StagedCopy leaves nothing behind.
        QCOMPARE(Entries(out.path()), QStringList{"working"});
    }

    void hiddenTemporariesOfAKilledSaveGoAtTheNextStart() {
        // Where the disk has no files without a name, a copy is written under a hidden
        // name first; a save killed outright leaves it behind.
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath("victim");
        WriteBytes(victim, "untouched");
        // Carries the prefix for GonePid(), which this test treats as a process no longer running;
        // it is the only entry expected to go.
        const QString killed = SaveTemporaryPrefix(GonePid()) + "k1xz0.part";
        // The current process's own temporary is kept.
        const QString running = SaveTemporaryPrefix(QCoreApplication::applicationPid()) + "r2.part";
        // A name of the same shape but a different middle part is kept even though its PID is
        // gone.
        const QString otherMachine =
            ".tarnwick-zzzzzzzz-" + QString::number(GonePid()) + "-o3.part";
        // A user's file that merely starts with ".tarnwick-" is kept.
        const QString usersOwn = ".tarnwick-notes.part";
        // A stale-looking name that is a symbolic link is kept, and its target is not touched.
        const QString link = SaveTemporaryPrefix(GonePid()) + "l4.part";
        for (const QString& name : {killed, running, otherMachine, usersOwn})
            WriteBytes(dir.filePath(name), "bytes");
        QVERIFY(QFile::link(victim, dir.filePath(link)));

        RemoveStaleSaveTemporaries(dir.path());

        // Every planted name except killed must remain.
        QStringList kept = {running, otherMachine, usersOwn, link};
        kept.sort();
        QCOMPARE(Entries(dir.path()), kept);
        QCOMPARE(ReadBytes(victim), QByteArray("untouched"));
        RemoveStaleSaveTemporaries(QString()); // no output folder yet: nothing to do
    }

    void vanishedFolderIsNoticed() {
        QTemporaryDir parent;
        const QString path = parent.filePath("out");
        QVERIFY(QDir().mkpath(path));
        // TargetFolder keeps the folder it opened, not just the path, so removing it or making a
        // new one of the same name both read as gone.
        TargetFolder folder(path);
        QVERIFY(folder.stillThere());
        QVERIFY(QDir(path).removeRecursively());
        QVERIFY(!folder.stillThere());
        // A new folder of the same name is another folder.
        QVERIFY(QDir().mkpath(path));
        QVERIFY(!folder.stillThere());
    }

    void diskFullKeepsTheDestinationAsItWas_data() {
        QTest::addColumn<bool>("olderCopy");
        QTest::newRow("new destination") << false;
        QTest::newRow("replacing an older copy") << true;
    }
    void diskFullKeepsTheDestinationAsItWas() {
        QFETCH(bool, olderCopy);
        // A 3 MiB file system mounted just for this test; where that is not possible the test is
        // skipped with the reason given.
        SmallFileSystem small({QStringLiteral("size=3m")});
        if (!small.mounted())
            QSKIP(qPrintable(small.reason()));
        QTemporaryDir work;
        const QString source = work.filePath("n02.tga");
        // 4 << 20 = 4,194,304 bytes, more than the whole file system holds.
        WriteBytes(source, QByteArray(4 << 20, 'x'));
        const QString destination = small.path() + "/n02-reduced.tga";
        if (olderCopy)
            WriteBytes(destination, "the older copy");

        // "No space left on device" is the system's text for a full disk.
        QCOMPARE(FailureOf([&] { CopyFileSafely(source, destination); }),
                 QStringLiteral("Cannot save \"%1\": No space left on device").arg(destination));
        if (olderCopy) {
            // The older copy keeps its bytes and no temporary is left beside it.
            QCOMPARE(ReadBytes(destination), QByteArray("the older copy"));
            QCOMPARE(Entries(small.path()), QStringList{"n02-reduced.tga"});
        } else {
            QCOMPARE(Entries(small.path()), QStringList());
        }
    }

    void folderThatCannotBeListedStillTakesCopies() {
        // Changing owners and running the helper as another user both need root.
        if (geteuid() != 0)
            QSKIP("Needs root to run the copy as another user (root reads every folder)");
        QTemporaryDir dir;
        // The owner has full access; others may read and search the folder.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ReadOther |
                                                      QFile::ExeOther));
        const QString source = dir.filePath("working.tga");
        WriteBytes(source, "reduced");
        QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::ReadOther));
        const QString dropBox = dir.filePath("drop");
        QVERIFY(QDir().mkpath(dropBox));
        // The drop folder goes to another user ID, and only that user may write or search it, so
        // the helper can make entries it cannot list.
        QVERIFY(chown(QFile::encodeName(dropBox).constData(), 65534, 65534) == 0);
        QVERIFY(QFile::setPermissions(dropBox, QFile::WriteOwner | QFile::ExeOwner));
        QProcess helper;
        // setpriv runs the copy helper as that user and group with no extra groups; the helper
        // copies its first argument to its second.
        helper.start(QStringLiteral("setpriv"),
                     {"--reuid=65534", "--regid=65534", "--clear-groups",
                      QStringLiteral(COPY_HELPER_PATH), source, dropBox + "/photo-reduced.tga"});
        QVERIFY(helper.waitForFinished(30000));
        // On failure the helper's error output becomes the test message.
        QVERIFY2(helper.exitCode() == 0, helper.readAllStandardError().constData());
        QCOMPARE(ReadBytes(dropBox + "/photo-reduced.tga"), QByteArray("reduced"));
    }

    void fileSizeLimitIsReportedLikeAFullDisk() {
        // The same short write without root: a child process under a file-size limit.
        QTemporaryDir dir;
        const QString source = dir.filePath("working.tga");
        WriteBytes(source, QByteArray(256 * 1024, 'x'));
        const QString destination = dir.filePath("photo-reduced.tga");
        WriteBytes(destination, "the older copy");
        QProcess helper;
        // The 256 KiB source is four times the 65,536 passed as the third argument, so the write
        // stops partway.
        helper.start(QStringLiteral(COPY_HELPER_PATH),
                     {source, destination, QStringLiteral("65536")});
        QVERIFY(helper.waitForFinished(30000));
        QCOMPARE(helper.exitCode(), 1);
        // The helper prints the failure on standard error, and the file-size limit is reported as
        // "File too large" in the same form as a full disk.
        QCOMPARE(QString::fromLocal8Bit(helper.readAllStandardError()).trimmed(),
                 QStringLiteral("Cannot save \"%1\": File too large").arg(destination));
        QCOMPARE(ReadBytes(destination), QByteArray("the older copy"));
        // The older copy is untouched and no temporary is left.
        QCOMPARE(Entries(dir.path()), QStringList({"photo-reduced.tga", "working.tga"}));
    }
};

QTEST_GUILESS_MAIN(SafeCopyTest)
#include "tst_safecopy.moc"
