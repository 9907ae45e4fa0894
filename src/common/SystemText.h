#pragma once

#include <QString>

namespace tarnwick::common {

// The system's own description of an error number (errno), as the user's locale spells it.
QString SystemText(int error);

} // namespace tarnwick::common
