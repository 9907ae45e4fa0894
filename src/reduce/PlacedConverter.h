#pragma once

#include "platform/ProgramPlace.h"

#include <QByteArray>
#include <QString>

namespace tarnwick::reduce {

// The converter, put where it can run for the length of one batch run. Normally that is
// the run's private folder. Where the temporary folder is mounted "noexec", it is an
// anonymous in-memory file instead, started through /proc and gone with this object; the
// working files stay in the private folder either way.
class PlacedConverter {
public:
    PlacedConverter() = default;
    ~PlacedConverter();
    PlacedConverter(const PlacedConverter&) = delete;
    PlacedConverter& operator=(const PlacedConverter&) = delete;

    // Places `image` for `folder`, the run's private folder. A converter file already
    // there is used as it is. Raises ApplicationError, naming the folder and the cause,
    // when there is no place it can run from; `inMemory` false leaves that place out.
    void place(const QByteArray& image, const QString& folder, bool inMemory = true);

    // What to start; the empty text until placed.
    QString program() const { return program_; }
    bool inMemory() const { return memory_.placed(); }

    // Takes the converter away again; a file that cannot be removed stays.
    void remove();

private:
    QString program_;
    platform::MemoryProgram memory_;
};

} // namespace tarnwick::reduce
