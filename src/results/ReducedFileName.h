#pragma once

#include <QString>

namespace tarnwick::results {

// The name a reduced copy is saved under: the input's file name with "-reduced." put
// before its extension ("scan.2021.TGA" gives "scan.2021-reduced.TGA", ".tga" gives
// "-reduced.tga", "frame." gives "frame-reduced."). A name without any "." has no
// extension to keep and raises ApplicationError.
QString ReducedFileName(const QString& inputPath);

} // namespace tarnwick::results
