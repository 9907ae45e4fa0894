// "Save Results" for thousands of small files against `cp` of the same files into an
// empty folder on the same file system. The target: saving 2,000 small files costs at
// most 3x what cp of them costs, plus one second. Saving does more than cp: every copy
// is written without a name, the batch is put on disk, then linked into place, and a
// replaced file first goes to the trash.
// The last column is the old way, one wait for the disk per file, for comparison.
// Both are timed twice: into an empty folder, and again over the copies of the first
// pass (on file systems mounted with "discard", freeing the older copies dominates).
//
// Usage: bench_save [FOLDER]   (FOLDER: where to work, the system's temporary folder
// by default; put it on the disk you care about)
#include "common/Ui.h"
#include "results/SaveResults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

using namespace tarnwick::common;
using namespace tarnwick::reduce;
using namespace tarnwick::results;

namespace {
class SilentUi final : public Ui {
public:
    MessageAnswer message(const QString& text, const QString&, MessageButtons,
                          MessageIcon) override {
        if (text != QLatin1String("Done."))
            std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        return MessageAnswer::Ok;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&) override { return {}; }
    QString browseForFolder(QWidget*, const QString&, const QString&) override { return {}; }
    void openFolder(const QString&) override {}
};

double Seconds(const std::function<void()>& body) {
    QElapsedTimer timer;
    timer.start();
    body();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// `count` reduced files of 1 to 16 KB, as a run leaves them in its private folder.
RunResults MakeFiles(const QString& folder, int count) {
    RunResults made;
    QDir().mkpath(folder);
    QRandomGenerator random(count);
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("qarnel%1.tga").arg(10000000 + i);
        QFile file(folder + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        QByteArray bytes(1024 + static_cast<int>(random.bounded(15 * 1024)), '\0');
        for (char& b : bytes)
            b = static_cast<char>(random.bounded(4)); // runs, as reduced images have
        file.write(bytes);
        made.rows.append({QStringLiteral("/in/image%1.tga").arg(i), file.fileName(), bytes.size(),
                          bytes.size(), QString()});
    }
    return made;
}

// The way a copy used to be saved, for comparison: each file through QSaveFile, which
// waits for the disk once per file.
double TimeSaveFileEach(const RunResults& run, const QString& to) {
    QDir().mkpath(to);
    return Seconds([&] {
        for (const RunRow& row : run.rows) {
            QFile in(row.workingFile);
            in.open(QIODevice::ReadOnly);
            QSaveFile out(to + QLatin1Char('/') + QFileInfo(row.input).completeBaseName() +
                          QStringLiteral("-reduced.tga"));
            out.open(QIODevice::WriteOnly);
            out.write(in.readAll());
            out.commit();
        }
    });
}

double TimeCp(const QString& from, const QString& to) {
    QDir().mkpath(to);
    return Seconds([&] {
        QProcess::execute(QStringLiteral("cp"),
                          {QStringLiteral("-r"), from + QStringLiteral("/."), to});
    });
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir work(base + QStringLiteral("/bench_save-XXXXXX"));
    // What the replacing pass replaces goes to a trash of the bench's own on the same
    // disk, never the user's.
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath(QStringLiteral("data"))));
    SilentUi ui;
    QTextStream out(stdout);
    out << "files  pass           cp (s)  save (s)  target 3*cp+1 (s)  within  "
           "fsync per file (s)\n";
    bool allWithin = true;
    for (const int count : {2000, 5000}) {
        const QString source = work.filePath(QStringLiteral("run%1").arg(count));
        const RunResults run = MakeFiles(source, count);
        QProcess::execute(QStringLiteral("sync"), {});
        const QString copies = work.filePath(QStringLiteral("cp%1").arg(count));
        const QString output = work.filePath(QStringLiteral("save%1").arg(count));
        QDir().mkpath(output);
        for (const QString& pass : {QStringLiteral("empty folder"), QStringLiteral("replacing")}) {
            QProcess::execute(QStringLiteral("sync"), {});
            const double cp = TimeCp(source, copies);
            QProcess::execute(QStringLiteral("sync"), {});
            const double save =
                Seconds([&] { SaveResults(ui, QStringLiteral("Tarnwick"), output, run); });
            QProcess::execute(QStringLiteral("sync"), {});
            const double each =
                TimeSaveFileEach(run, work.filePath(QStringLiteral("each%1").arg(count)));
            const double target = 3 * cp + 1;
            allWithin = allWithin && save <= target;
            out << QStringLiteral("%1  %2  %3  %4  %5  %6  %7\n")
                       .arg(count, 5)
                       .arg(pass, -12)
                       .arg(cp, 7, 'f', 3)
                       .arg(save, 8, 'f', 3)
                       .arg(target, 17, 'f', 3)
                       .arg(save <= target ? QStringLiteral("yes") : QStringLiteral("no"), -6)
                       .arg(each, 18, 'f', 3);
            out.flush();
        }
    }
    return allWithin ? 0 : 1;
}
