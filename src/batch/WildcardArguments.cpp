/*
 * Matches `*` and `?` patterns against names, and expands paths whose last component is a pattern
 * into the sorted matching names of their folder. Each path is split after its last `/` or `\`;
 * only the part after that is a pattern, and the folder part is kept as typed in front of every
 * match.
 */
#include "batch/WildcardArguments.h"

#include <QString>
#include <algorithm>

namespace tarnwick::batch {

bool WildcardMatches(const QString& pattern, const QString& name) {
    const QString p = pattern.toCaseFolded();
    const QString n = name.toCaseFolded();
    // Greedy with one backtrack point, the last `*`: linear enough for file names and never
    // exponential, whatever the pattern.
    qsizetype pi = 0, ni = 0, star = -1, resume = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == u'?' || (p[pi] != u'*' && p[pi] == n[ni]))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == u'*') {
            star = pi++;
            resume = ni;
        } else if (star >= 0) {
            pi = star + 1;
            ni = ++resume;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == u'*')
        ++pi;
    return pi == p.size();
}

QList<QByteArray>
ExpandWildcards(const QList<QByteArray>& paths,
                const std::function<QList<QByteArray>(const QByteArray& folder)>& listFolder) {
    QList<QByteArray> expanded;
    for (const QByteArray& path : paths) {
        // For "C:\img\*.tga", cut is 7, giving folder "C:\img\" and pattern "*.tga"; with no
        // separator cut is 0 and the folder is "".
        const qsizetype cut = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1;
        const QByteArray last = path.mid(cut);
        if (!last.contains('*') && !last.contains('?')) {
            expanded.append(path);
            continue;
        }
        const QByteArray folder = path.left(cut);
        const QString pattern = QString::fromUtf8(last);
        QList<QByteArray> matches;
        for (const QByteArray& name : listFolder(folder)) {
            if (name == "." || name == "..")
                continue;
            if (WildcardMatches(pattern, QString::fromUtf8(name)))
                matches.append(folder + name);
        }
        if (matches.isEmpty()) {
            expanded.append(path);
            continue;
        }
        std::sort(matches.begin(), matches.end(), [](const QByteArray& a, const QByteArray& b) {
            return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) < 0;
        });
        expanded.append(matches);
    }
    return expanded;
}

} // namespace tarnwick::batch
