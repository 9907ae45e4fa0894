#include "results/SaveResults.h"

#include "common/ApplicationError.h"
#include "common/ErrorTrap.h"
#include "common/FileHelpers.h"
#include "common/LocationTexts.h"
#include "common/Paths.h"
#include "common/Quit.h"
#include "common/Ui.h"
#include "results/ReducedFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

void CopyResultFile(const QString& source, const QString& destination) {
    QFile in(source);
    if (source.isEmpty() || !in.open(QIODevice::ReadOnly))
        throw ApplicationError(QStringLiteral("File not found"));

    const QFileInfo target(destination);
    // Read-only is judged by the file's own write bit, as the platform's read-only
    // attribute would be, so that even an administrator's save leaves it alone.
    if (target.isDir() || (target.exists() && (!(target.permissions() & QFileDevice::WriteOwner) ||
                                               !target.isWritable())))
        throw ApplicationError(QStringLiteral("Permission denied"));

    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        throw ApplicationError(out.errorString());
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0) {
            out.cancelWriting();
            throw ApplicationError(in.errorString());
        }
        if (got == 0)
            break;
        if (out.write(buffer.constData(), got) != got)
            break; // the error is kept and reported by commit
    }
    if (!out.commit())
        throw ApplicationError(out.errorString());
}

void SaveResults(Ui& ui, const QString& appTitle, const QString& outputFolder,
                 const RunResults& run) {
    ErrorTrap trap(ui, location::kSaveResults);
    if (trap.test(106, [&] { return !IsFolder(outputFolder); })) {
        trap.step(138, [&] {
            ui.message(QStringLiteral("Folder does not exist. Please select another folder."),
                       appTitle);
        });
        return;
    }
    qsizetype n = 0;
    trap.step(108, [&] { n = run.rows.size(); });
    QSet<QString> written;
    for (qsizetype i = 0; i < n && !QuitRequested(); ++i) {
        trap.step(110, [&] { PumpEvents(); });
        QString name;
        if (!trap.step(120, [&] { name = ReducedFileName(run.rows[i].input); }))
            continue; // no name, nothing to write: the report above is the row's only one
        QString destination;
        trap.step(130, [&] { destination = JoinNativePath(outputFolder, name); });
        trap.step(132, [&] {
            // Two inputs with the same name meet at the same destination: the first
            // one's copy is kept and the later row is reported.
            const QString key = QDir::cleanPath(QFileInfo(destination).absoluteFilePath());
            if (written.contains(key))
                throw ApplicationError(QStringLiteral("File already exists"));
            CopyResultFile(run.rows[i].workingFile, destination);
            written.insert(key);
        });
    }
    trap.step(136, [&] { ui.message(QStringLiteral("Done."), appTitle); });
}
