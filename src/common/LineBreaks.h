#pragma once

#include <QString>

namespace tarnwick::common {

// Message texts carry CR LF and lone CRs as line breaks; a box shows each as one.
QString DisplayLineBreaks(const QString& text);

} // namespace tarnwick::common
