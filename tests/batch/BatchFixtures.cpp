/*
 * Helpers for tests of the batch program. They run it to completion and collect its output, start
 * it as a bare child the test can signal and reap, run the converter directly for a reference
 * result, and build files and synthetic TGA images. Under root the child drops to kNobody, so
 * permissions bind it.
 */
#include "BatchFixtures.h"

#include "TgaFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <fcntl.h>
#include <grp.h>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

constexpr uid_t kNobody = 65534;

void dropRootInChild(QProcess& process) {
    if (::geteuid() != 0)
        return;
    // The modifier runs in the child between fork and exec. setuid comes last because after it the
    // process may no longer change its groups or group id; exit code 99 marks a failed drop.
    process.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(99);
    });
}

} // namespace

ProcessResult RunBatchProgram(const QStringList& arguments) {
    QProcess process;
    dropRootInChild(process);
    process.start(QStringLiteral(BATCH_PATH), arguments);
    ProcessResult result;
    // On a timeout, or a crash, the exit code stays -1.
    if (!process.waitForFinished(300000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

qint64 StartBatch(const QStringList& arguments, const QString& stdoutFile) {
    // Forked by hand: the test reaps it with waitpid after signalling it, which QProcess
    // would race with.
    QList<QByteArray> encoded{QByteArrayLiteral(BATCH_PATH)};
    for (const QString& argument : arguments)
        encoded.append(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const QByteArray output = QFile::encodeName(stdoutFile);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The output file is opened while still root; exit codes 98, 99 and 97 distinguish a
        // failed redirect, a failed drop and a failed execv.
        const int fd = ::open(output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0)
            ::_exit(98);
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(99);
        ::execv(argv[0], argv.data());
        ::_exit(97);
    }
    return pid;
}

QByteArray ConverterOutput(const QString& input, const QString& scratchFolder,
                           const QStringList& options) {
    const QString output = scratchFolder + QStringLiteral("/converter-output.tga");
    // Removing the previous output first keeps a refused file from returning an earlier result.
    QFile::remove(output);
    QProcess::execute(QStringLiteral(NCONVERT_PATH),
                      QStringList{QStringLiteral("-c"), QStringLiteral("1")}
                          << options << QStringLiteral("-o") << output << input);
    return QFile::exists(output) ? ReadBytes(output) : QByteArray();
}

void OpenToEveryone(const QString& root) {
    // Sets every read, write and execute flag on the root and its subfolders only; files are left
    // unchanged.
    QFile::setPermissions(root, QFileDevice::Permissions(0x7777));
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFileDevice::Permissions(0x7777));
}

void GiveToRunner(const QString& path) {
    if (::geteuid() == 0)
        QVERIFY(::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0);
}

QStringList FilesBelow(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(root).relativeFilePath(it.next()));
    files.sort();
    return files;
}

QString CorpusFile(const QString& relativePath) {
    return qEnvironmentVariable("TARNWICK_CORPUS") + QLatin1Char('/') + relativePath;
}

QByteArray NoiseTga(int width, int height, unsigned seed) {
    QByteArray file(18, '\0');
    // The header follows the TGA layout: type 2 uncompressed true-color, width and height
    // little-endian in bytes 12 to 15, and 24 bits per pixel. For example, a width of 300 is
    // stored as 44, then 1.
    file[2] = 2;
    file[12] = static_cast<char>(width & 0xff);
    file[13] = static_cast<char>(width >> 8);
    file[14] = static_cast<char>(height & 0xff);
    file[15] = static_cast<char>(height >> 8);
    file[16] = 24;
    // A fixed seed gives the same bytes on every run.
    std::mt19937 random(seed);
    for (int i = 0; i < width * height * 3; ++i)
        file += static_cast<char>(random() & 0xff);
    return file;
}
