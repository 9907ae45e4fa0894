#pragma once

#include "batch/BatchRow.h"
#include "batch/InputWalk.h"
#include "batch/ReduceFile.h"

#include <QByteArray>
#include <QSet>
#include <variant>

namespace tarnwick::batch {

// Where each input's result goes: NAME-reduced.EXT beside the input, or under the output
// folder (a folder argument's tree recreated below it), or the input itself in place.
class OutputNaming {
public:
    // An empty `outputFolder` means beside each input. `createFolders` makes the
    // recreated tree as it is needed (not on a dry run).
    OutputNaming(ReduceMode mode, QByteArray outputFolder, bool createFolders);

    // The job for an input, or the failed row when it cannot have an output of its own:
    // a name without an extension, or the same output as an earlier file named on the
    // command line. Files named on the command line are remembered for that (they are
    // few); a folder's files cannot meet each other, and meet other arguments' files only
    // at a name that then exists already.
    std::variant<ReduceJob, BatchRow> jobFor(const FoundInput& input);

private:
    QByteArray outputFolderFor(const FoundInput& input);

    ReduceMode mode_;
    QByteArray outputFolder_;
    bool createFolders_;
    QByteArray lastCreated_;
    QSet<QByteArray> namedOutputs_;
};

} // namespace tarnwick::batch
