#include "reduce/RunAndWait.h"

#include "common/ProgressDisplay.h"
#include "common/Quit.h"

#include <cerrno>
#include <cmath>

using namespace tarnwick::common;

namespace tarnwick::reduce {

int EffectiveWindowStyle(std::optional<int> windowStyle) {
    if (!windowStyle || *windowStyle < 0 || *windowStyle > 6)
        return 6;
    return *windowStyle;
}

QString WaitCaption(const QString& baseCaption, int ticksPast50) {
    return baseCaption + (baseCaption.isEmpty() ? QString() : QStringLiteral(", ")) +
           QStringLiteral("Please wait.. ") + QString::number(ticksPast50);
}

std::optional<double> CreepPosition(int ticksPast50, int startPosition, int fileCount) {
    // Nothing to share out among no files (the list can only be emptied by a command
    // the busy pointer holds off, but the wait must not divide by zero for it).
    if (ticksPast50 % 150 != 0 || fileCount < 1)
        return std::nullopt;
    // Halves go to the even neighbour (the default rounding mode), so 20 files give a
    // step of 0, not 1.
    const double share = 100.0 / fileCount;
    const double step = std::nearbyint(share / 10);
    const double limit = std::nearbyint(share + startPosition - step);
    const double p = ticksPast50 / 150.0 * step + startPosition;
    return p >= limit ? limit : p;
}

int RunAndWait(const QString& program, const QStringList& arguments, std::optional<int> windowStyle,
               ProgressDisplay* bar, const QString& baseCaption, int startPosition, int fileCount,
               ProcessStarter& starter, QString* errorLine) {
    int error = 0;
    const std::unique_ptr<ChildProcess> process =
        starter.start(program, arguments, EffectiveWindowStyle(windowStyle), error);
    if (!process)
        return kStartFailureBase + error;

    int exitCode = 0;
    int ticks = 0;
    for (;;) {
        if (QuitRequested()) {
            process->kill();
            return exitCode;
        }
        const bool ended = !process->running();
        exitCode = ended ? process->exitCode() : kStillActive;
        PumpEvents();
        // The tick's pause ends early when the process does, so a file is not held up
        // once its converter is done; the next sample then finds it ended.
        process->waitForEnd(100);
        // One pump wherever several would run back to back with nothing in between: the
        // later ones find only what arrived in the microseconds since, and each costs a
        // full pass of the event loop on every file of a batch. A process sampled as
        // ended makes the pause above return at once, so the pump before it is enough.
        if (!ended)
            PumpEvents();
        if (bar) {
            ++ticks;
            if (ticks >= 50) {
                const int w = ticks - 50;
                bar->setCaption(WaitCaption(baseCaption, w));
                if (const std::optional<double> position =
                        CreepPosition(w, startPosition, fileCount))
                    bar->setPosition(*position);
                PumpEvents();
            }
        }
        if (ended)
            break;
    }
    if (bar)
        bar->setCaption(baseCaption.isEmpty() ? QStringLiteral("Progress Bar") : baseCaption);
    if (errorLine) {
        const QStringList lines =
            process->errorOutput().trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        *errorLine = lines.isEmpty() ? QString() : lines.last().trimmed();
    }
    return exitCode;
}

} // namespace tarnwick::reduce
