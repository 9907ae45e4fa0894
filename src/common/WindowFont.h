#pragma once

#include <QFont>

namespace tarnwick::common {

// Both windows and their controls are set in bold Arial (or its metric twin).
QFont ArialBold(double points);

} // namespace tarnwick::common
