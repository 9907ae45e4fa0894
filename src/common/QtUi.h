#pragma once

#include "common/Ui.h"

namespace tarnwick::common {

// The seam as the user sees it: real Qt dialogs.
class QtUi final : public Ui {
public:
    MessageAnswer message(const QString& text, const QString& title, MessageButtons buttons,
                          MessageIcon icon) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& preset) override;
    QStringList openFiles(const QString& title, const QString& filter) override;
    QString browseForFolder(QWidget* owner, const QString& title, const QString& start) override;
    void openFolder(const QString& path) override;
};

} // namespace tarnwick::common
