#pragma once

#include "common/ProgressDisplay.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Stands between a long run and the bar the user sees. The run's captions and positions
// are kept at once, exactly as given, but passed on to the bar at most once per interval
// (the latest one wins). A batch of small files changes the caption every millisecond or
// two, and painting each change would cost more than the files themselves; nobody can
// read captions at that pace anyway.
class PacedProgress final : public QObject, public tarnwick::common::ProgressDisplay {
    Q_OBJECT
public:
    PacedProgress(tarnwick::common::ProgressDisplay& shown, int intervalMs);

    QString caption() const override { return caption_; }
    void setCaption(const QString& caption) override;
    double position() const override { return position_; }
    void setPosition(double position) override;

    // Passes the latest caption and position on now.
    void flush();

private:
    void schedule();

    tarnwick::common::ProgressDisplay& shown_;
    int intervalMs_;
    QString caption_;
    double position_;
    QElapsedTimer sincePush_;
    QTimer timer_;
};
