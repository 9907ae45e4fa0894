/*
 * Besides holding the current caption and position for the getters, appends every value passed to
 * setCaption and setPosition to the public lists captions and positions, which tests compare once
 * a run has finished.
 */
#pragma once

#include "common/ProgressDisplay.h"

#include <QList>
#include <QStringList>

// A progress display that remembers every caption and position it was given.
class RecordingProgress final : public tarnwick::common::ProgressDisplay {
public:
    QString caption() const override { return caption_; }
    void setCaption(const QString& caption) override {
        caption_ = caption;
        captions << caption;
    }
    double position() const override { return position_; }
    void setPosition(double position) override {
        position_ = position;
        positions << position;
    }

    QStringList captions;
    QList<double> positions;

private:
    QString caption_;
    double position_ = 0;
};
