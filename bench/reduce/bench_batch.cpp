// Runs a batch of small and large TGA files through "Start Reducing" in the real
// windows (offscreen) and through a bare loop that starts the same converter on the same
// files, and prints both wall times and their ratio.
//
//   bench_batch [small-count [large-count [rounds]]]     defaults: 1000 20 3
//
// The wait loop in between runs the same files through RunAndWait without windows, to
// tell the wait's share from the windows' share.
//
//   cmake --preset bench && cmake --build --preset bench --target bench_batch && \
//       build/bench/bin/bench_batch
#include "TgaFiles.h"
#include "app/MainWindow.h"
#include "app/ReductionFlow.h"
#include "common/NullUi.h"
#include "reduce/ConverterImage.h"
#include "reduce/RunAndWait.h"
#include "results/ResultsWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace tarnwick::common;
using namespace tarnwick::reduce;
using namespace tarnwick::results;
using namespace tarnwick::app;

namespace {
// Processor time of this process and its ended children: steadier than wall time on a
// shared machine, and it counts what the windows spend besides the converter's own work.
double cpuSeconds() {
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                 (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

template <typename F> Timing measure(F&& work) {
    const double cpuBefore = cpuSeconds();
    Timing t;
    t.wall = work();
    t.cpu = cpuSeconds() - cpuBefore;
    return t;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double bareLoop(const QString& converter, const QStringList& inputs, const QString& outFolder) {
    QDir(outFolder).removeRecursively();
    QDir().mkpath(outFolder);
    QElapsedTimer clock;
    clock.start();
    int n = 0;
    for (const QString& input : inputs) {
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(converter, {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-o"),
                                  outFolder + QStringLiteral("/out%1.tga").arg(n++), input});
        process.waitForFinished(-1);
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    QDir(outFolder).removeRecursively();
    return seconds;
}

// The same loop through RunAndWait, without windows: the wait's own share.
double waitLoop(const QString& converter, const QStringList& inputs, const QString& outFolder) {
    QDir(outFolder).removeRecursively();
    QDir().mkpath(outFolder);
    QElapsedTimer clock;
    clock.start();
    int n = 0;
    for (const QString& input : inputs)
        RunAndWait(converter,
                   {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-o"),
                    outFolder + QStringLiteral("/out%1.tga").arg(n++), input},
                   0, nullptr, QString(), 0, static_cast<int>(inputs.size()));
    const double seconds = clock.nsecsElapsed() / 1e9;
    QDir(outFolder).removeRecursively();
    return seconds;
}

double batch(AppContext& context, const QStringList& inputs) {
    MainWindow mainWindow(context);
    mainWindow.load();
    mainWindow.show();
    for (const QString& input : inputs)
        mainWindow.fileList().add(input);
    ReductionFlow flow(context, mainWindow);
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    mainWindow.startButton()->click();
    const double seconds = clock.nsecsElapsed() / 1e9;
    const ResultsWindow* resultsWindow = flow.results();
    int reduced = 0;
    for (int i = 0; i < resultsWindow->resultList()->topLevelItemCount(); ++i)
        reduced += resultsWindow->resultList()->topLevelItem(i)->text(2) !=
                   QStringLiteral("Fail to reduce");
    if (reduced != inputs.size())
        std::fprintf(stderr, "only %d of %lld files reduced\n", reduced,
                     static_cast<long long>(inputs.size()));
    return seconds;
}
} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int small = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int large = argc > 2 ? std::atoi(argv[2]) : 20;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;

    QTemporaryDir work;
    qputenv("TEMP", work.filePath(QStringLiteral("temp")).toLocal8Bit());
    QDir().mkpath(work.filePath(QStringLiteral("temp")));
    QDir().mkpath(work.filePath(QStringLiteral("in")));

    QStringList inputs;
    qint64 bytes = 0;
    // The large files are spread evenly through the list.
    const int stride = large > 0 ? (small + large) / large : 0;
    for (int i = 0; i < small + large; ++i) {
        const bool big = large > 0 && i % stride == 0 && i / stride < large;
        const QByteArray image = big ? MakeTga(1600, 1200, 3, i) : MakeTga(40, 30, 3, i);
        const QString path = work.filePath(QStringLiteral("in/file%1.tga").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
            return 1;
        bytes += image.size();
        inputs << path;
    }
    // The bare loop starts the very bytes the program carries.
    const QString converter = work.filePath(ConverterFileName());
    PlaceConverter(LoadConverterImage(), converter);

    NullUi ui{true};
    AppContext context{ui, QCoreApplication::applicationDirPath(), QStringLiteral("Tarnwick")};
    std::vector<double> bareWall, bareCpu, runWall, runCpu;
    for (int r = 0; r < rounds; ++r) {
        const Timing bare = measure(
            [&] { return bareLoop(converter, inputs, work.filePath(QStringLiteral("bare"))); });
        const Timing wait = measure(
            [&] { return waitLoop(converter, inputs, work.filePath(QStringLiteral("wait"))); });
        const Timing run = measure([&] { return batch(context, inputs); });
        std::printf("round %d: bare %.3f s (cpu %.3f), wait loop %.3f s (cpu %.3f), "
                    "batch %.3f s (cpu %.3f)\n",
                    r + 1, bare.wall, bare.cpu, wait.wall, wait.cpu, run.wall, run.cpu);
        bareWall.push_back(bare.wall);
        bareCpu.push_back(bare.cpu);
        runWall.push_back(run.wall);
        runCpu.push_back(run.cpu);
    }
    std::printf("%lld files (%d small, %d large), %.1f MB in\n",
                static_cast<long long>(inputs.size()), small, large, bytes / 1048576.0);
    std::printf("median wall: bare loop %.3f s, batch %.3f s, batch/bare %.3f\n", median(bareWall),
                median(runWall), median(runWall) / median(bareWall));
    std::printf("median cpu:  bare loop %.3f s, batch %.3f s, batch/bare %.3f\n", median(bareCpu),
                median(runCpu), median(runCpu) / median(bareCpu));
    return 0;
}
