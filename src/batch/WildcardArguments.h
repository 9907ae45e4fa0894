#pragma once

#include <QByteArray>
#include <QList>
#include <functional>

namespace tarnwick::batch {

// Windows shells hand a program its wildcards unexpanded, so on Windows the program expands
// them as the C runtime's wildcard expansion would: `*` and `?` in the last component of a
// path only, matched without regard to case, every entry but "." and ".." (folders too), in
// name order; a pattern nothing matches stays as typed, so the run reports it as missing.
// Paths are UTF-8; `\` and `/` both separate. `listFolder` gives the names in a folder ("" for
// the current one), empty when it cannot be listed.
QList<QByteArray>
ExpandWildcards(const QList<QByteArray>& paths,
                const std::function<QList<QByteArray>(const QByteArray& folder)>& listFolder);

// Whether `name` matches `pattern` (`*` any run, `?` one character), case not considered.
bool WildcardMatches(const QString& pattern, const QString& name);

} // namespace tarnwick::batch
