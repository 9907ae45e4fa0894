#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A file system of its own for a test: a tmpfs mounted on a fresh folder with the given
// mount options (e.g. "size=3m", "noexec"), unmounted again at the end. Mounting needs
// root, as CI has; elsewhere mounted() is false and reason() says why.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QStringList& options);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    QString reason() const { return reason_; }
    QString path() const { return dir_.path(); }
    // Mounts it again read-only; true when that worked.
    bool makeReadOnly();

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString reason_;
};
