#include "reduce/PacedProgress.h"

#include <algorithm>

using namespace tarnwick::common;

namespace tarnwick::reduce {

PacedProgress::PacedProgress(ProgressDisplay& shown, int intervalMs)
    : shown_(shown), intervalMs_(intervalMs), caption_(shown.caption()),
      position_(shown.position()) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &PacedProgress::flush);
}

void PacedProgress::setCaption(const QString& caption) {
    caption_ = caption;
    schedule();
}

void PacedProgress::setPosition(double position) {
    position_ = position;
    schedule();
}

void PacedProgress::schedule() {
    if (intervalMs_ <= 0) {
        flush();
        return;
    }
    if (timer_.isActive())
        return;
    // Never passed on in the middle of a run's steps: a caption and the position set
    // with it reach the bar together, at the next handling of events.
    const qint64 since = sincePush_.isValid() ? sincePush_.elapsed() : intervalMs_;
    timer_.start(static_cast<int>(std::max<qint64>(0, intervalMs_ - since)));
}

void PacedProgress::flush() {
    timer_.stop();
    if (shown_.caption() != caption_)
        shown_.setCaption(caption_);
    if (shown_.position() != position_)
        shown_.setPosition(position_);
    sincePush_.start();
}

} // namespace tarnwick::reduce
