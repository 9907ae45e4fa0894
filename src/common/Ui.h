#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tarnwick::common {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Exclamation };
enum class MessageAnswer { Ok, Yes, No };

// Every modal interaction goes through this one seam, so tests script the answers
// and read what was shown, and the logic never opens a dialog of its own.
class Ui {
public:
    virtual ~Ui() = default;

    // Modal message box; returns the button the user pressed.
    virtual MessageAnswer message(const QString& text, const QString& title,
                                  MessageButtons buttons = MessageButtons::Ok,
                                  MessageIcon icon = MessageIcon::None) = 0;

    // Input box with a preset answer; a cancelled box answers the empty text.
    virtual QString inputBox(const QString& prompt, const QString& title,
                             const QString& preset) = 0;

    // Multi-select open-file dialog; the full paths picked, none when cancelled.
    virtual QStringList openFiles(const QString& title, const QString& filter) = 0;

    // Folder browser opened on `start`; the chosen folder as the dialog gives it,
    // or the empty text when cancelled.
    virtual QString browseForFolder(QWidget* owner, const QString& title, const QString& start) = 0;

    // Opens a folder in the platform's file manager; the outcome is not reported.
    virtual void openFolder(const QString& path) = 0;
};

} // namespace tarnwick::common
