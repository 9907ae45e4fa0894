/*
 * Builds and shows the "Application Error" box, and runs a handler's numbered steps under a trap.
 * A step's exception is counted, reported with the trap's location and step number, and then
 * swallowed so the handler goes on.
 */
#include "common/ErrorTrap.h"

#include "common/ApplicationError.h"
#include "common/Quit.h"
#include "common/Ui.h"

#include <exception>

namespace tarnwick::common {

QString ApplicationErrorText(const QString& location, int step, const QString& description) {
    // The location is followed directly by "at line ", so a location that wants a space before it
    // must end with one.
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") +
           QString::number(step) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") +
           QLatin1String(kSupportAddress);
}

void ReportApplicationError(Ui& ui, const QString& location, int step, const QString& description) {
    ui.message(ApplicationErrorText(location, step, description),
               QStringLiteral("Application Error"), MessageButtons::Ok, MessageIcon::Exclamation);
}

ErrorTrap::ErrorTrap(Ui& ui, QString location) : ui_(ui), location_(std::move(location)) {}

void ErrorTrap::report(int number, const QString& description) {
    ++failures_;
    ReportApplicationError(ui_, location_, number, description);
}

bool ErrorTrap::step(int number, const std::function<void()>& body) {
    if (QuitRequested())
        return false;
    try {
        body();
        return true;
    } catch (const ApplicationError& e) {
        report(number, e.description());
    } catch (const std::exception& e) {
        // Any other standard exception reports its what() text, read as local 8-bit.
        report(number, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

bool ErrorTrap::test(int number, const std::function<bool()>& body) {
    if (QuitRequested())
        return false;
    try {
        return body();
    } catch (const ApplicationError& e) {
        report(number, e.description());
    } catch (const std::exception& e) {
        report(number, QString::fromLocal8Bit(e.what()));
    }
    // A failed test returns true, so the steps it guards still run; only a quit skips them, by
    // returning false.
    return true;
}

} // namespace tarnwick::common
