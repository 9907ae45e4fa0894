#pragma once

#include <QString>

namespace tarnwick::reduce {

// The folder that runs work in: the "TEMP" environment variable when it is set and not
// empty, otherwise the platform's temporary folder. A drive or file-system root is never
// used, since everyone may write there.
QString TemporaryFolder();

} // namespace tarnwick::reduce
