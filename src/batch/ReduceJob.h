#pragma once

#include <QByteArray>

namespace tarnwick::batch {

// One input and where its result goes, as the bytes the file system knows them by.
struct ReduceJob {
    QByteArray input;
    QByteArray output; // the same as input in place
};

} // namespace tarnwick::batch
