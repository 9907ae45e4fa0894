#include "common/SafeCopy.h"

#include "common/LeftoverRules.h"
#include "common/SystemText.h"
#include "common/Trash.h"
#include "file_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <span>
#include <utility>
#include <vector>

namespace tarnwick::common {

namespace {
[[noreturn]] void FailSaving(const QString& destination, const QString& cause,
                             SaveError::Reach reach = SaveError::Reach::File) {
    throw SaveError(destination, cause, reach);
}

using nconvert::FailureKind;

// How far a failure to make or fill a new file in the folder reaches.
SaveError::Reach ReachOf(FailureKind failure) {
    switch (failure) {
    case FailureKind::no_room:
        return SaveError::Reach::Full;
    case FailureKind::refused:
    case FailureKind::missing:
        return SaveError::Reach::Folder;
    default:
        return SaveError::Reach::File;
    }
}

// How far a failure to give a finished copy its name reaches: anything at the name is the
// file's own matter, the folder's refusal is every file's.
SaveError::Reach NamingReach(FailureKind failure) {
    return failure == FailureKind::exists || failure == FailureKind::missing
               ? SaveError::Reach::File
               : ReachOf(failure);
}

// The writer's cause in the words the rest of the save uses.
QString CauseOf(const nconvert::AtomicOutput& output) {
    if (output.failure() == FailureKind::exists)
        return SystemText(EEXIST);
    return QString::fromLocal8Bit(output.error_text());
}

} // namespace

ApplicationError SaveIntoError(const QString& folder, const QString& cause) {
    return ApplicationError(
        QStringLiteral("Cannot save into \"%1\": %2").arg(QDir::toNativeSeparators(folder), cause));
}

SaveError::SaveError(const QString& destination, const QString& cause, Reach reach)
    : ApplicationError(QStringLiteral("Cannot save \"%1\": %2")
                           .arg(QDir::toNativeSeparators(destination), cause)),
      destination_(destination), cause_(cause), reach_(reach) {}

StagedCopy::StagedCopy(TargetFolder& folder, const QString& source, const QString& name)
    : folder_(&folder), name_(name), output_(std::make_unique<nconvert::AtomicOutput>()) {
    const QString destination = this->destination();
    if (const QString refusal = folder.refusalFor(name); !refusal.isEmpty())
        FailSaving(destination, refusal);

    // Read as a stream: the copy takes whatever the source gives until it ends.
    QFile in(source);
    if (source.isEmpty() || !in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        FailSaving(destination, QStringLiteral("cannot read \"%1\": %2")
                                    .arg(QDir::toNativeSeparators(source),
                                         source.isEmpty() ? SystemText(ENOENT) : in.errorString()));

    // The fallback's name is hidden and carries no image extension, so a leftover is never
    // taken for a saved copy, and says whose it is, so the next start can remove it.
    output_->name_temporaries(
        QFile::encodeName(SaveTemporaryPrefix(QCoreApplication::applicationPid())).toStdString(),
        ".part");
    // Made in the folder as it is held, never by its path again: a folder renamed or
    // swapped for a link meanwhile cannot send the copy elsewhere.
    if (!output_->create_in(folder.handle(), name.toUtf8().constData()))
        FailSaving(destination, CauseOf(*output_), ReachOf(output_->failure()));

    std::vector<std::uint8_t> buffer(std::size_t{1} << 16);
    for (;;) {
        const qint64 got =
            in.read(reinterpret_cast<char*>(buffer.data()), static_cast<qint64>(buffer.size()));
        if (got < 0) {
            discard();
            FailSaving(destination, QStringLiteral("cannot read \"%1\": %2")
                                        .arg(QDir::toNativeSeparators(source), in.errorString()));
        }
        if (got == 0)
            break;
        if (output_->write(std::span(buffer.data(), static_cast<std::size_t>(got)))) {
            const QString cause = CauseOf(*output_);
            const bool full = output_->failure() == FailureKind::no_room;
            discard();
            FailSaving(destination, cause, full ? SaveError::Reach::Full : SaveError::Reach::File);
        }
    }
}

StagedCopy::StagedCopy(StagedCopy&& other) noexcept = default;

StagedCopy& StagedCopy::operator=(StagedCopy&& other) noexcept {
    if (this != &other) {
        discard();
        folder_ = other.folder_;
        name_ = std::move(other.name_);
        output_ = std::move(other.output_);
    }
    return *this;
}

StagedCopy::~StagedCopy() {
    discard();
}

void StagedCopy::discard() {
    output_.reset();
}

QString StagedCopy::destination() const {
    return QDir(folder_->path()).filePath(name_);
}

void StagedCopy::sync() {
    if (!output_->sync())
        FailSaving(destination(), CauseOf(*output_));
}

void StagedCopy::commit() {
    // Looked at again: something may have appeared at the name since the copy began.
    if (const QString refusal = folder_->refusalFor(name_); !refusal.isEmpty())
        FailSaving(destination(), refusal);
    if (folder_->holds(name_)) {
        // The user's own file of that name, or an older copy: replaced without a question,
        // but kept where the user can get it back.
        if (const QString why = MoveToTrash(destination()); !why.isEmpty())
            FailSaving(
                destination(),
                QStringLiteral("the file already there cannot be moved to the trash: %1").arg(why),
                SaveError::Reach::Trash);
    }
    if (folder_->syncsEachCopy() && !output_->sync())
        FailSaving(destination(), CauseOf(*output_),
                   output_->failure() == FailureKind::no_room ? SaveError::Reach::Full
                                                              : SaveError::Reach::File);
    // The writer never replaces: whatever took the name after the trash did is kept.
    if (!output_->commit())
        FailSaving(destination(), CauseOf(*output_), NamingReach(output_->failure()));
    output_.reset();
}

void CopyFileSafely(const QString& source, const QString& destination) {
    const QFileInfo target(destination);
    const QString name = target.fileName();
    if (name.isEmpty())
        FailSaving(destination, SystemText(EISDIR));
    TargetFolder folder(target.path());
    StagedCopy copy(folder, source, name);
    copy.sync();
    copy.commit();
    folder.syncEntries();
}

QString SaveTemporaryPrefix(qint64 pid) {
    return QStringLiteral(".tarnwick-%1-%2-").arg(MachineTag()).arg(pid);
}

void RemoveStaleSaveTemporaries(const QString& folder) {
    if (folder.isEmpty() || EntriesCanBeSwappedByOthers(folder))
        return;
    const QRegularExpression ours(
        QStringLiteral("^\\.tarnwick-%1-([0-9]{1,10})-[a-z0-9]{1,13}\\.part$").arg(MachineTag()));
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        const QRegularExpressionMatch match = ours.match(name);
        if (!match.hasMatch())
            continue;
        const QString path = dir.filePath(name);
        if (IsOwnOrdinaryFile(path) &&
            ProcessIsGone(match.captured(1).toLongLong(), QFileInfo(path).lastModified()))
            QFile::remove(path);
    }
}

} // namespace tarnwick::common
