#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A folder tree made on disk for one test: files and folders given by paths relative to
// its root, with "/" between the parts.
class TreeFixture {
public:
    QString root() const { return dir_.path(); }
    QString path(const QString& relative) const { return dir_.filePath(relative); }

    void folder(const QString& relative) const { QDir(root()).mkpath(relative); }

    void file(const QString& relative, const QByteArray& bytes = "x") const {
        QDir(root()).mkpath(QFileInfo(path(relative)).path());
        QFile out(path(relative));
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }

    void files(const QStringList& relatives) const {
        for (const QString& relative : relatives)
            file(relative);
    }

    // The given relative paths as full paths, in the same order.
    QStringList paths(const QStringList& relatives) const {
        QStringList full;
        for (const QString& relative : relatives)
            full.append(path(relative));
        return full;
    }

private:
    QTemporaryDir dir_;
};
