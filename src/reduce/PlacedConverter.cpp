/*
 * Puts the converter where it can run, either as a file in the run folder or as an in-memory
 * program, and takes it away again. remove() runs before each placement and in the destructor, so
 * each object has at most one placement alive.
 */
#include "reduce/PlacedConverter.h"

#include "common/ApplicationError.h"
#include "common/FileHelpers.h"
#include "common/Paths.h"
#include "reduce/ConverterImage.h"

#include <QDir>

using namespace tarnwick::common;
using namespace tarnwick::platform;

namespace tarnwick::reduce {

PlacedConverter::~PlacedConverter() {
    remove();
}

void PlacedConverter::place(const QByteArray& image, const QString& folder, bool inMemory) {
    remove();
    if (FolderAllowsPrograms(folder)) {
        // Kept even when the write fails: the starts then fail and the rows say so.
        program_ = JoinPath(folder, ConverterFileName());
        if (!FileExists(program_))
            PlaceConverter(image, program_);
        return;
    }
    // Stays "not tried" when inMemory is false, and is then the cause given in the error.
    QString reason = QStringLiteral("not tried");
    if (inMemory) {
        program_ = memory_.place(image, reason);
        if (memory_.placed())
            return;
    }
    throw ApplicationError(
        QStringLiteral("Cannot run the converter from \"%1\": its file system does not allow "
                       "programs to run (mounted noexec), and running it from memory failed: %2")
            .arg(QDir::toNativeSeparators(folder), reason));
}

void PlacedConverter::remove() {
    // When an in-memory program is placed, program_ names it, so it is released rather than
    // deleted as a file.
    if (memory_.placed()) {
        memory_.release();
    } else if (!program_.isEmpty()) {
        RemoveFile(program_);
    }
    program_.clear();
}

} // namespace tarnwick::reduce
