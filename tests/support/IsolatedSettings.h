#pragma once

#include <QTemporaryDir>

// Points the per-user settings store at a fresh empty folder for as long as it lives,
// so a test starts like a new user account and never touches the real one.
class IsolatedSettings {
public:
    IsolatedSettings();
    ~IsolatedSettings();
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};
