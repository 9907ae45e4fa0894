// How long the folder scan takes on a tree of 20,000 files, and how responsive the window
// stays meanwhile: the longest stretch between two rounds of event handling is reported
// as max_gap_ms (a zero-interval timer runs whenever pending events are handled).
//
//   cmake --preset bench -DTARNWICK_BUILD_GUI=ON && cmake --build --preset bench \
//       --target bench_folderscan && build/bench/bin/bench_folderscan
#include "app/MainWindow.h"
#include "common/NullUi.h"
#include "filelist/FolderScan.h"
#include "filelist/FolderWalk.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

using namespace tarnwick::common;
using namespace tarnwick::filelist;
using namespace tarnwick::app;

namespace {
// Failures inside the walk would be shown here; a benchmark run has none to show.
void writeEmpty(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
}

// 20 folders of 10 sub-folders each, 100 files in every sub-folder, half of them TGA.
const QTemporaryDir& nestedTree() {
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        for (int a = 0; a < 20; ++a) {
            for (int b = 0; b < 10; ++b) {
                const QString folder = dir.filePath(QString("set%1/shot%2").arg(a).arg(b));
                QDir().mkpath(folder);
                for (int f = 0; f < 50; ++f) {
                    writeEmpty(folder + QString("/frame%1.tga").arg(f));
                    writeEmpty(folder + QString("/notes%1.txt").arg(f));
                }
            }
        }
        made = true;
    }
    return dir;
}

// The same 20,000 files in one folder.
const QTemporaryDir& flatTree() {
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        for (int f = 0; f < 10000; ++f) {
            writeEmpty(dir.filePath(QString("frame%1.tga").arg(f)));
            writeEmpty(dir.filePath(QString("notes%1.txt").arg(f)));
        }
        made = true;
    }
    return dir;
}

void scan(benchmark::State& state, const QTemporaryDir& tree, const QString& pattern,
          bool listFiles = true) {
    // The main window as the user has it, so that each round of events lays out and
    // paints the real list.
    NullUi ui;
    AppContext context{ui, QDir::tempPath(), QStringLiteral("Tarnwick")};
    MainWindow form(context);
    form.fileListView()->setHeaderLabels({QStringLiteral("TGA File(s)")});
    form.show();
    EditableFileList& list = form.fileList();

    QElapsedTimer sinceLastRound;
    qint64 longestGap = 0;
    qint64 rounds = 0;
    QTimer heartbeat;
    heartbeat.setInterval(0);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceLastRound.nsecsElapsed());
        sinceLastRound.restart();
        ++rounds;
    });

    for (auto _ : state) {
        list.clear();
        longestGap = 0;
        rounds = 0;
        heartbeat.start();
        sinceLastRound.start();
        QStringList folders{tree.path() + "/"};
        WalkSubFolders(ui, folders, true);
        if (listFiles)
            AddFolderFiles(folders, pattern, list);
        longestGap = std::max(longestGap, sinceLastRound.nsecsElapsed());
        heartbeat.stop();
        benchmark::DoNotOptimize(list.count());
    }
    state.counters["items"] = list.count();
    state.counters["event_rounds"] = double(rounds);
    state.counters["max_gap_ms"] = double(longestGap) / 1e6;
}

void BM_ScanNestedTga(benchmark::State& state) {
    scan(state, nestedTree(), "*.tga");
}
void BM_ScanNestedAll(benchmark::State& state) {
    scan(state, nestedTree(), "*.*");
}
// The walk alone: how much of a scan is finding the folders.
void BM_WalkNested(benchmark::State& state) {
    scan(state, nestedTree(), QString(), false);
}
void BM_ScanFlatAll(benchmark::State& state) {
    scan(state, flatTree(), "*.*");
}
} // namespace

BENCHMARK(BM_ScanNestedTga)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanNestedAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WalkNested)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanFlatAll)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
