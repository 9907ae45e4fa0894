#pragma once

#include <QString>
#include <functional>

namespace tarnwick::reduce {

// The text after the last "." anywhere in the path, in the path's own letter case; the
// whole path when it holds no ".". A dot in a folder name therefore takes the rest of
// the path with it, and the working file it names cannot come into being.
QString WorkingExtension(const QString& inputPath);

// One fresh working name: "qarnel", eight digits 1 to 9 from `nextDigit`, "." and the
// extension.
QString WorkingName(const QString& extension, const std::function<int()>& nextDigit);

// A digit from 1 to 9 drawn from a generator seeded once from the system's entropy.
int RandomWorkingDigit();

} // namespace tarnwick::reduce
