#pragma once

#include "common/Ui.h"

namespace tarnwick::common {

// The seam with nobody in front of it, for benchmarks and unattended runs: every box is
// dismissed at once (Ok, or No where it asks), every dialog cancelled, nothing opened.
// With echo on, each message's text goes to the standard error stream, so a run that
// reported failures says so.
class NullUi final : public Ui {
public:
    explicit NullUi(bool echo = false) : echo_(echo) {}

    MessageAnswer message(const QString& text, const QString& title, MessageButtons buttons,
                          MessageIcon icon) override;
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&) override { return {}; }
    QString browseForFolder(QWidget*, const QString&, const QString&) override { return {}; }
    void openFolder(const QString&) override {}

    int messagesShown() const { return messagesShown_; }

private:
    bool echo_;
    int messagesShown_ = 0;
};

} // namespace tarnwick::common
