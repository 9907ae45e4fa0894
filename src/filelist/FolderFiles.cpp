#include "filelist/FolderFiles.h"

#include "common/Paths.h"

#include <QDir>
#include <QFileInfo>

using namespace tarnwick::common;

namespace tarnwick::filelist {

bool IsExistingFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

namespace {
bool sameLetter(QChar a, QChar b) {
    return a == b || a.toCaseFolded() == b.toCaseFolded();
}

// Greedy match with one point of return: the last "*" seen takes one more character
// whenever what follows it fails, which is enough for patterns of "*" and "?".
bool matchWhole(const QString& name, const QString& pattern) {
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starAt = -1;
    qsizetype starTook = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starAt = p++;
            starTook = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == QLatin1Char('?') || sameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++starTook;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}
} // namespace

bool MatchesWildcard(const QString& name, const QString& pattern) {
    if (matchWhole(name, pattern))
        return true;
    return pattern.endsWith(QLatin1String(".*")) && matchWhole(name + QLatin1Char('.'), pattern);
}

QStringList ListFolderFiles(const QString& folder, const QString& pattern) {
    QString base = folder;
    if (!EndsWithSeparator(base))
        base = AppendSeparator(base);

    // Name order, as users see a folder listed; the file system's own order on many
    // platforms is no order at all.
    const QStringList found =
        QDir(base).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name | QDir::IgnoreCase);
    QStringList names;
    for (const QString& name : found) {
        if (MatchesWildcard(name, pattern) && IsExistingFile(base + name))
            names.append(name);
    }
    return names;
}

} // namespace tarnwick::filelist
