#include "reduce/PacedProgress.h"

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
    if (timer_.isActive())
        return;
    const qint64 since = sincePush_.isValid() ? sincePush_.elapsed() : intervalMs_;
    if (since >= intervalMs_)
        flush();
    else
        timer_.start(static_cast<int>(intervalMs_ - since));
}

void PacedProgress::flush() {
    timer_.stop();
    if (shown_.caption() != caption_)
        shown_.setCaption(caption_);
    if (shown_.position() != position_)
        shown_.setPosition(position_);
    sincePush_.start();
}
