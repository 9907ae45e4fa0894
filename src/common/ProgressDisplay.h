#pragma once

#include <QString>

namespace tarnwick::common {

// A progress bar with a caption, as the long-running work sees it. The position is
// kept as asked for (fractions and values past 100 included); what the widget shows
// is its own business.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual double position() const = 0;
    virtual void setPosition(double position) = 0;
};

} // namespace tarnwick::common
