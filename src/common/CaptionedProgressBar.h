#pragma once

#include "common/ProgressDisplay.h"

#include <QProgressBar>

namespace tarnwick::common {

// A 0-100 progress bar whose text is a caption; it remembers the exact position asked
// for and shows it clamped to its scale.
class CaptionedProgressBar final : public QProgressBar, public ProgressDisplay {
    Q_OBJECT
public:
    explicit CaptionedProgressBar(QWidget* parent = nullptr);

    QString caption() const override { return caption_; }
    void setCaption(const QString& caption) override;
    double position() const override { return position_; }
    void setPosition(double position) override;

private:
    QString caption_;
    double position_ = 0;
};

} // namespace tarnwick::common
