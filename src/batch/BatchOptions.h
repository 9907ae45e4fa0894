#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct BatchOptions {
    QStringList paths;
    QString outputFolder; // empty: beside each input
    bool inPlace = false;
    QString extension = QStringLiteral("tga");
    int jobs = 1;
    bool dryRun = false;
    bool json = false;
    bool quiet = false;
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

// `arguments` starts with the program name, as QCoreApplication::arguments() does.
ParsedCommandLine ParseCommandLine(const QStringList& arguments, int defaultJobs);
