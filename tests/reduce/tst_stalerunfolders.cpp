/*
 * Tests how run folders are named and how they are removed once their run is over. A RunFolder
 * must vanish even when a forked child ends by exit(), and its name starts with RunFolderPrefix
 * for the process's own id. RemoveStaleRunFolders must take only folders that an ended run of this
 * program left under the given folder. The data-driven test builds one candidate entry per row,
 * from a folder whose process is gone to links, plain files, foreign owners and folders others can
 * reach. It then checks that only the rows marked removed disappear.
 */
#include "GoneProcess.h"
#include "reduce/RunFolder.h"
#include "reduce/StaleRunFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarnwick::reduce;

namespace {
// Owner-only, as a run makes its folder.
void MakeFolderWithFile(const QString& path) {
    // The file inside means the folder can only disappear through a removal that clears its
    // contents too.
    QVERIFY(QDir().mkpath(path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QFile file(path + "/qarnel12345678.tga");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("working");
}
} // namespace

class StaleRunFoldersTest : public QObject {
    Q_OBJECT
private slots:
    void runFolderGoesWhenTheProgramEndsByExit() {
        // Qt ends the program with exit() when the display connection is lost: no stack
        // unwinds, so a run in progress never destroys its folder itself.
        QTemporaryDir temp;
        // TEMP is set before the fork so the child makes its folder under this temporary folder.
        // The parent unsets it right after the fork.
        qputenv("TEMP", temp.path().toLocal8Bit());
        int channel[2];
        QVERIFY(pipe(channel) == 0);
        const pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            // The RunFolder is made with new and never deleted, so its destructor never runs. Its
            // path reaches the parent through the pipe before exit(1).
            const QByteArray path = QFile::encodeName((new RunFolder)->path());
            if (write(channel[1], path.constData(), static_cast<size_t>(path.size())) < 0)
                _exit(2);
            close(channel[1]);
            std::exit(1);
        }
        qunsetenv("TEMP");
        QVERIFY(child > 0);
        close(channel[1]);
        char buffer[4096];
        // A single read takes the whole path, since the child writes it in one call.
        const ssize_t got = read(channel[0], buffer, sizeof buffer);
        close(channel[0]);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // Zero or -1 would mean the child sent no path at all.
        QVERIFY(got > 0);
        const QString path = QFile::decodeName(QByteArray(buffer, static_cast<int>(got)));
        QVERIFY2(path.startsWith(temp.path()), qPrintable(path));
        // The folder must be gone once the child has exited, even though no destructor ran.
        QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
    }

    void runFolderNameCarriesTheProcessId() {
        QTemporaryDir temp;
        qputenv("TEMP", temp.path().toLocal8Bit());
        RunFolder folder;
        qunsetenv("TEMP");
        QVERIFY(folder.isValid());
        const QString prefix = RunFolderPrefix(QCoreApplication::applicationPid());
        QVERIFY2(QFileInfo(folder.path()).fileName().startsWith(prefix), qPrintable(folder.path()));
        // Our own folder in use is never taken for a stale one.
        RemoveStaleRunFolders(temp.path());
        QVERIFY(QFileInfo(folder.path()).isDir());
    }

    void onlyOurLeftoversGo_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::newRow("ours, process gone") << "gone" << true;
        QTest::newRow("ours, process alive") << "alive" << false;
        QTest::newRow("ours, its process running since") << "running" << false;
        // The id has gone to a process that started after the folder was last written.
        QTest::newRow("ours, id taken by a later process") << "reused" << true;
        QTest::newRow("process 1 lives") << "init" << false;
        QTest::newRow("other naming") << "naming" << false;
        QTest::newRow("a link of our naming") << "link" << false;
        QTest::newRow("a file of our naming") << "file" << false;
        QTest::newRow("another user's folder") << "foreign" << false;
        QTest::newRow("a folder open to others") << "open" << false;
        QTest::newRow("another machine's folder") << "machine" << false;
        QTest::newRow("a folder a person named alike") << "person" << false;
        QTest::newRow("in a folder others may swap entries of") << "swappable" << false;
    }
    void onlyOurLeftoversGo() {
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QTemporaryDir temp;
        QTemporaryDir elsewhere;
        // Each row starts from a folder named with the prefix for this id plus a six-character
        // suffix. Rows that need another name, owner or kind of entry change it below.
        const qint64 gone = GonePid();
        QProcess later;
        QString path = temp.filePath(RunFolderPrefix(gone) + "aB3xYz");
        if (kind == "gone") {
            MakeFolderWithFile(path);
        } else if (kind == "alive") {
            path = temp.filePath(RunFolderPrefix(QCoreApplication::applicationPid()) + "aB3xYz");
            MakeFolderWithFile(path);
        } else if (kind == "running" || kind == "reused") {
            // A real process supplies an id in use. With the folder freshly written this is the
            // "running" row; for "reused" the folder's modification time is set an hour back, so
            // the process started after the folder was last written.
            later.start(QStringLiteral("sleep"), {QStringLiteral("30")});
            QVERIFY(later.waitForStarted());
            path = temp.filePath(RunFolderPrefix(later.processId()) + "aB3xYz");
            MakeFolderWithFile(path);
            if (kind == "reused") {
                // The first entry keeps the access time as it is via UTIME_OMIT; the second sets
                // the modification time to one hour ago.
                const struct timespec hourAgo[2] = {{0, UTIME_OMIT}, {time(nullptr) - 3600, 0}};
                QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), hourAgo, 0) == 0);
            }
        } else if (kind == "init") {
            path = temp.filePath(RunFolderPrefix(1) + "aB3xYz");
            MakeFolderWithFile(path);
        } else if (kind == "naming") {
            path = temp.filePath(RunFolderPrefix(gone) + "notours");
            MakeFolderWithFile(path);
        } else if (kind == "link") {
            MakeFolderWithFile(elsewhere.filePath("target"));
            // The link has our naming but points at a real folder elsewhere. It must stay, and the
            // file in its target must survive.
            QVERIFY(QFile::link(elsewhere.filePath("target"), path));
        } else if (kind == "file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == "open") {
            MakeFolderWithFile(path);
            QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadOther |
                                                    QFile::ExeOther));
        } else if (kind == "machine") {
            // The same kind of name with an extra segment before the id must not be taken for
            // ours.
            path = temp.filePath(QStringLiteral("tarnwick-run-00000000-%1-aB3xYz").arg(gone));
            MakeFolderWithFile(path);
        } else if (kind == "person") {
            // What the naming looked like once, and what a person might call a folder.
            path = temp.filePath(QStringLiteral("tarnwick-%1-review").arg(gone));
            MakeFolderWithFile(path);
        } else if (kind == "swappable") {
            MakeFolderWithFile(path);
            // Makes the parent writable by others, so its entries could be swapped; nothing in
            // such a folder may be removed.
            QVERIFY(QFile::setPermissions(temp.path(), QFile::permissions(temp.path()) |
                                                           QFile::WriteOther | QFile::ExeOther));
        } else {
            // Reached by the "foreign" row. Giving the folder to another owner needs root, so
            // without it the row is skipped.
            if (geteuid() != 0)
                QSKIP("Needs root to give a folder to another user");
            MakeFolderWithFile(path);
            QVERIFY(chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        }

        RemoveStaleRunFolders(temp.path());
        // The sleep process is killed only after the removal, so its id stays in use while
        // RemoveStaleRunFolders examines it.
        later.kill();
        later.waitForFinished();
        // exists() follows a link to its target, so isSymLink is checked too. A row counts as
        // removed only when no entry of that name is left, whether link or folder.
        QCOMPARE(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink(), removed);
        if (kind == "link")
            QVERIFY(QFileInfo::exists(elsewhere.filePath("target/qarnel12345678.tga")));
    }
};

QTEST_GUILESS_MAIN(StaleRunFoldersTest)
#include "tst_stalerunfolders.moc"
