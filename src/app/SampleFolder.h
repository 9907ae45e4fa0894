#pragma once

#include <QString>

namespace tarnwick::app {

// Where the sample files live. A build tree keeps "Samples" beside the program; an
// installed copy keeps them in its data folder, <prefix>/share/tarnwick/Samples, with
// the program in <prefix>/bin. Beside the program wins, so a build tree never reads
// an older installed copy. When neither exists the folder beside the program is named,
// so a missing sample folder behaves as it always has.
QString LocateSampleFolder(const QString& programFolder);

} // namespace tarnwick::app
