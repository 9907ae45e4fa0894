#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

struct ProcessResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs tarnwick-batch, as an unprivileged user when the tests run as root (so a file
// without read permission is unreadable to it, as it would be to any user).
ProcessResult RunBatchProgram(const QStringList& arguments);

// Starts tarnwick-batch without waiting, so a test can interrupt it.
qint64 StartBatch(const QStringList& arguments, const QString& stdoutFile);

// The converter's own output for `input`, or empty when the converter refuses the file.
// `options` come before "-o" (for example "--reformat").
QByteArray ConverterOutput(const QString& input, const QString& scratchFolder,
                           const QStringList& options = {});

// A folder the unprivileged runner can read and write everywhere.
void OpenToEveryone(const QString& root);

// Makes a file the unprivileged runner's own (when the tests run as root).
void GiveToRunner(const QString& path);

// Every file below `root` (relative paths, sorted), hidden ones included.
QStringList FilesBelow(const QString& root);

// A real TGA file from the corpus that the converter reduces, by name.
QString CorpusFile(const QString& relativePath);

// Raw pixels of pure noise: run-length encoding can only make it larger.
QByteArray NoiseTga(int width, int height, unsigned seed);
