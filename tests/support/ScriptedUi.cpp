/*
 * Implements the Ui interface for tests. Each call appends its arguments to a public list, and
 * each reply is popped from the front of the matching answer queue.
 */
#include "ScriptedUi.h"

using namespace tarnwick::common;

MessageAnswer ScriptedUi::message(const QString& text, const QString& title, MessageButtons buttons,
                                  MessageIcon icon) {
    messages.append({text, title, buttons, icon});
    // The message is already recorded when the hook runs, so the hook can inspect `messages` while
    // the box counts as open.
    if (whileMessageShown)
        whileMessageShown(messages.last());
    // Ok-only boxes leave questionAnswers untouched, so queued answers stay for the real
    // questions.
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    return questionAnswers.isEmpty() ? MessageAnswer::No : questionAnswers.takeFirst();
}

QString ScriptedUi::inputBox(const QString& prompt, const QString& title, const QString& preset) {
    inputBoxes.append({prompt, title, preset});
    return inputAnswers.isEmpty() ? QString() : inputAnswers.takeFirst();
}

QStringList ScriptedUi::openFiles(const QString& title, const QString& filter) {
    openFileDialogs.append({title, filter});
    return openFilesAnswers.isEmpty() ? QStringList() : openFilesAnswers.takeFirst();
}

QString ScriptedUi::browseForFolder(QWidget* owner, const QString& title, const QString& start) {
    browses.append({owner, title, start});
    return browseAnswers.isEmpty() ? QString() : browseAnswers.takeFirst();
}

void ScriptedUi::openFolder(const QString& path) {
    openedFolders.append(path);
}
