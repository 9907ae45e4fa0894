#include "common/SystemText.h"
#include "platform/ProgramPlace.h"

#include <cerrno>

using namespace tarnwick::common;

namespace tarnwick::platform {

// Windows runs programs from any folder it lets one write into.
bool FolderAllowsPrograms(const QString&) {
    return true;
}

QString MemoryProgram::place(const QByteArray&, QString& reason) {
    reason = SystemText(ENOSYS);
    return QString();
}

void MemoryProgram::release() {}

} // namespace tarnwick::platform
