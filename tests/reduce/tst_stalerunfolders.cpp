#include "reduce/RunFolder.h"
#include "reduce/StaleRunFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {
qint64 GonePid() {
    QProcess done;
    done.start(QStringLiteral("true"));
    done.waitForStarted();
    const qint64 pid = done.processId();
    done.waitForFinished();
    return pid;
}

void MakeFolderWithFile(const QString& path) {
    QVERIFY(QDir().mkpath(path));
    QFile file(path + "/qarnel12345678.tga");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("working");
}
} // namespace

class StaleRunFoldersTest : public QObject {
    Q_OBJECT
private slots:
    void runFolderNameCarriesTheProcessId() {
        QTemporaryDir temp;
        qputenv("TEMP", temp.path().toLocal8Bit());
        RunFolder folder;
        qunsetenv("TEMP");
        QVERIFY(folder.isValid());
        const QString prefix =
            QStringLiteral("tarnwick-%1-").arg(QCoreApplication::applicationPid());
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
        QTest::newRow("process 1 lives") << "init" << false;
        QTest::newRow("other naming") << "naming" << false;
        QTest::newRow("a link of our naming") << "link" << false;
        QTest::newRow("a file of our naming") << "file" << false;
        QTest::newRow("another user's folder") << "foreign" << false;
    }
    void onlyOurLeftoversGo() {
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QTemporaryDir temp;
        QTemporaryDir elsewhere;
        const qint64 gone = GonePid();
        QString name = QStringLiteral("tarnwick-%1-aB3xYz").arg(gone);
        QString path = temp.filePath(name);
        if (kind == "gone") {
            MakeFolderWithFile(path);
        } else if (kind == "alive") {
            path = temp.filePath(
                QStringLiteral("tarnwick-%1-aB3xYz").arg(QCoreApplication::applicationPid()));
            MakeFolderWithFile(path);
        } else if (kind == "init") {
            path = temp.filePath(QStringLiteral("tarnwick-1-aB3xYz"));
            MakeFolderWithFile(path);
        } else if (kind == "naming") {
            path = temp.filePath(QStringLiteral("tarnwick-%1-notours").arg(gone));
            MakeFolderWithFile(path);
        } else if (kind == "link") {
            MakeFolderWithFile(elsewhere.filePath("target"));
            QVERIFY(QFile::link(elsewhere.filePath("target"), path));
        } else if (kind == "file") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            if (geteuid() != 0)
                QSKIP("Needs root to give a folder to another user");
            MakeFolderWithFile(path);
            QVERIFY(chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        }

        RemoveStaleRunFolders(temp.path());
        QCOMPARE(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink(), removed);
        if (kind == "link")
            QVERIFY(QFileInfo::exists(elsewhere.filePath("target/qarnel12345678.tga")));
    }
};

QTEST_GUILESS_MAIN(StaleRunFoldersTest)
#include "tst_stalerunfolders.moc"
