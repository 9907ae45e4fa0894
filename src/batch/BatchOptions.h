#pragma once

#include "batch/Shard.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarnwick::batch {

struct BatchOptions {
    QList<QByteArray> paths; // as the file system knows them
    QByteArray outputFolder; // empty: beside each input
    bool inPlace = false;
    QString extension = QStringLiteral("tga");
    int jobs = 1;
    bool dryRun = false;
    bool json = false;
    bool quiet = false;
    QByteArray filesFrom;       // a list of paths to take as well; "-" is standard input
    bool nullSeparated = false; // the list's paths end in NUL bytes, not newlines
    Shard shard;
    unsigned reformat = 0; // tga::ReformatKind flags; 0: every output keeps its input's format
};

// What the command line asks for: a run, or text to print and an exit status (help,
// version, or a usage error with its message).
struct ParsedCommandLine {
    std::optional<BatchOptions> options;
    QString text;
    int exitStatus = 0;
    bool toStderr = false;
};

inline constexpr int kExitUsage = 2;

// `arguments` are the bytes of argv, the program name first.
ParsedCommandLine ParseCommandLine(const QList<QByteArray>& arguments, int defaultJobs);

} // namespace tarnwick::batch
