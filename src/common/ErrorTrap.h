#pragma once

#include <QString>
#include <functional>

namespace tarnwick::common {

class Ui;

inline constexpr const char* kSupportAddress = "support@vantorel.example";

// The exact text of the "Application Error" box: the description, CR LF, the
// location text, "at line " and the step, two CRs, and the request for a screenshot.
QString ApplicationErrorText(const QString& location, int step, const QString& description);

// Shows the "Application Error" box (exclamation icon, OK only) and returns when the
// user has dismissed it.
void ReportApplicationError(Ui& ui, const QString& location, int step, const QString& description);

// Runs a handler's numbered steps. A step that fails is reported in the
// "Application Error" box and the handler goes on with its next step; nothing done
// before the failure is rolled back. Once the program is quitting, steps no longer run,
// so a handler caught in the middle of its work ends without doing more.
class ErrorTrap {
public:
    ErrorTrap(Ui& ui, QString location);

    // Runs one step; returns false when it failed (or was skipped while quitting).
    bool step(int number, const std::function<void()>& body);

    // The test of a conditional step. A test that fails is reported and counts as
    // passed, so the steps it guards run as if it had held.
    bool test(int number, const std::function<bool()>& body);

    int failures() const { return failures_; }

private:
    void report(int number, const QString& description);

    Ui& ui_;
    QString location_;
    int failures_ = 0;
};

} // namespace tarnwick::common
