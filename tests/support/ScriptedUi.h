#pragma once

#include "common/Ui.h"

#include <QList>
#include <QStringList>
#include <functional>

struct ShownMessage {
    QString text;
    QString title;
    tarnwick::common::MessageButtons buttons;
    tarnwick::common::MessageIcon icon;
};

struct InputBoxCall {
    QString prompt;
    QString title;
    QString preset;
};

struct OpenFilesCall {
    QString title;
    QString filter;
};

struct BrowseCall {
    QWidget* owner;
    QString title;
    QString start;
};

// The seam for tests: answers come from queues the test fills, and everything shown is
// recorded. An empty queue answers like a user who cancels (No for a question).
class ScriptedUi final : public tarnwick::common::Ui {
public:
    tarnwick::common::MessageAnswer message(const QString& text, const QString& title,
                                            tarnwick::common::MessageButtons buttons,
                                            tarnwick::common::MessageIcon icon) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& preset) override;
    QStringList openFiles(const QString& title, const QString& filter) override;
    QString browseForFolder(QWidget* owner, const QString& title, const QString& start) override;
    void openFolder(const QString& path) override;

    QList<ShownMessage> messages;
    QList<tarnwick::common::MessageAnswer> questionAnswers;
    // Runs while a message box is "open", e.g. to click something meanwhile.
    std::function<void(const ShownMessage&)> whileMessageShown;

    QList<InputBoxCall> inputBoxes;
    QStringList inputAnswers;

    QList<OpenFilesCall> openFileDialogs;
    QList<QStringList> openFilesAnswers;

    QList<BrowseCall> browses;
    QStringList browseAnswers;

    QStringList openedFolders;
};
