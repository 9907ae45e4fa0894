#include "platform/StartedWindow.h"
#include "reduce/RunAndWait.h"

#include <QFileInfo>
#include <QProcess>
#include <cerrno>

using namespace tarnwick::platform;

namespace tarnwick::reduce {

namespace {
class QtChildProcess final : public ChildProcess {
public:
    bool running() override {
        if (process_.state() == QProcess::NotRunning)
            return false;
        // A zero wait only looks whether the end has been reported.
        process_.waitForFinished(0);
        return process_.state() != QProcess::NotRunning;
    }
    int exitCode() const override {
        // A process killed by a signal has no exit code of its own.
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    void waitForEnd(int milliseconds) override {
        if (process_.state() != QProcess::NotRunning)
            process_.waitForFinished(milliseconds);
    }
    QString errorOutput() override {
        return QString::fromLocal8Bit(process_.readAllStandardError());
    }
    void kill() override {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(-1);
    }

    QProcess process_;
};

int StartErrorNumber(const QString& program) {
    const QFileInfo info(program);
    if (!info.exists())
        return ENOENT;
    if (!info.isFile() || !info.isExecutable())
        return EACCES;
    return ENOEXEC;
}

class QtProcessStarter final : public ProcessStarter {
public:
    std::unique_ptr<ChildProcess> start(const QString& program, const QStringList& arguments,
                                        int windowStyle, int& error) override {
        auto child = std::make_unique<QtChildProcess>();
        QProcess& process = child->process_;
        // Nothing is written to the program and nothing but its reason for a failure is
        // read from it; that comes through a pipe emptied while the wait pumps events.
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        ShowStartedWindowAs(process, windowStyle);
        process.start(program, arguments);
        if (!process.waitForStarted(-1)) {
            error = StartErrorNumber(program);
            return nullptr;
        }
        return child;
    }
};
} // namespace

ProcessStarter& SystemProcessStarter() {
    static QtProcessStarter starter;
    return starter;
}

} // namespace tarnwick::reduce
