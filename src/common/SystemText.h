#pragma once

#include <QString>

// The system's own description of an error number (errno), as the user's locale spells it.
QString SystemText(int error);
