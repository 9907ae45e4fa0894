/*
 * Builds and parses the names of the batch's own temporary files, so a later run can find those
 * left by a process that has ended. TemporaryPrefix gives this process's names; processOf reads a
 * name back into the process id that made it, accepting only names carrying this machine's tag;
 * RemoveIfLeftover hands that id to the folder, which decides whether to remove the file.
 * LooksLikeTemporary checks only the fixed prefix, so it also matches other machines' names.
 */
#include "batch/LeftoverTemporaries.h"

#include "common/LeftoverRules.h"

#include <QCoreApplication>
#include <QString>
#include <cstdlib>
#include <cstring>

namespace tarnwick::batch {

namespace {

constexpr char kPrefix[] = ".tarnwick-batch-";

// The same tag as the windows' leftovers carry (hashed machine id).
const std::string& machineTag() {
    // A function-local static is set up once, on the first call, even when several threads call at
    // once.
    static const std::string tag = common::MachineTag().toStdString();
    return tag;
}

// The process id in a name of the form, or 0.
long processOf(const char* name) {
    const std::size_t prefix = sizeof kPrefix - 1;
    if (std::strncmp(name, kPrefix, prefix) != 0)
        return 0;
    const std::string& tag = machineTag();
    if (std::strncmp(name + prefix, tag.c_str(), tag.size()) != 0 ||
        name[prefix + tag.size()] != '-')
        return 0;
    const char* at = name + prefix + tag.size() + 1;
    char* end = nullptr;
    const long pid = std::strtol(at, &end, 10);
    // A process id of 0 or less is refused, so 0 can mean "not such a name" to the callers.
    if (end == at || *end != '-' || pid <= 0)
        return 0;
    const char* serial = end + 1;
    const long serialValue = std::strtol(serial, &end, 10);
    // The serial must be followed by exactly the suffix: a name ending in ".tmp.bak" yields 0 and
    // is left alone.
    if (end == serial || serialValue < 0 || std::strcmp(end, kTemporarySuffix) != 0)
        return 0;
    return pid;
}

} // namespace

std::string TemporaryPrefix() {
    return kPrefix + machineTag() + '-' + std::to_string(QCoreApplication::applicationPid()) + '-';
}

bool LooksLikeTemporary(const char* name) {
    return std::strncmp(name, kPrefix, sizeof kPrefix - 1) == 0;
}

void RemoveIfLeftover(const OpenFolder& folder, const char* name) {
    const long pid = processOf(name);
    if (pid != 0)
        folder.removeLeftover(name, pid);
}

} // namespace tarnwick::batch
