#pragma once

#include "common/ProgressDisplay.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace tarnwick::reduce {

// Stands between a long run and the bar the user sees. The run's captions and positions
// are kept at once, exactly as given, but passed on to the bar at most once per interval
// (the latest one wins). A batch of small files changes the caption every millisecond or
// two, and painting each change would cost more than the files themselves; nobody can
// read captions at that pace anyway.
class PacedProgress final : public QObject, public common::ProgressDisplay {
    Q_OBJECT
public:
    PacedProgress(common::ProgressDisplay& shown, int intervalMs);

    QString caption() const override { return caption_; }
    void setCaption(const QString& caption) override;
    double position() const override { return position_; }
    void setPosition(double position) override;

    // Passes the latest caption and position on now.
    void flush();

private:
    void schedule();

    common::ProgressDisplay& shown_;
    int intervalMs_;
    QString caption_;
    double position_;
    QElapsedTimer sincePush_;
    QTimer timer_;
};

} // namespace tarnwick::reduce
