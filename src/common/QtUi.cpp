/*
 * Maps the Ui seam onto Qt's stock dialogs, each owned by the active window (folder browsing by
 * the given owner), with line breaks in message and prompt texts turned into LF first.
 */
#include "common/QtUi.h"

#include "common/LineBreaks.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace tarnwick::common {

MessageAnswer QtUi::message(const QString& text, const QString& title, MessageButtons buttons,
                            MessageIcon icon) {
    // Only Exclamation shows an icon; every other MessageIcon shows none.
    QMessageBox box(icon == MessageIcon::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                    title, DisplayLineBreaks(text),
                    buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                     : QMessageBox::Ok,
                    QApplication::activeWindow());
    const int answer = box.exec();
    // An Ok box answers Ok however it was closed.
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    // In a Yes/No box any answer but Yes counts as No.
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

QString QtUi::inputBox(const QString& prompt, const QString& title, const QString& preset) {
    bool accepted = false;
    const QString answer =
        QInputDialog::getText(QApplication::activeWindow(), title, DisplayLineBreaks(prompt),
                              QLineEdit::Normal, preset, &accepted);
    // A cancelled prompt gives an empty text, not what had been typed.
    return accepted ? answer : QString();
}

QStringList QtUi::openFiles(const QString& title, const QString& filter) {
    return QFileDialog::getOpenFileNames(QApplication::activeWindow(), title, QString(), filter);
}

QString QtUi::browseForFolder(QWidget* owner, const QString& title, const QString& start) {
    // A cancelled dialog returns an empty string, which callers take as no folder chosen.
    return QFileDialog::getExistingDirectory(owner, title, start, QFileDialog::ShowDirsOnly);
}

void QtUi::openFolder(const QString& path) {
    // The folder opens in whatever the desktop uses for local folders.
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace tarnwick::common
