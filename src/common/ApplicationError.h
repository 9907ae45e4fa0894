#pragma once

#include <QString>
#include <exception>

namespace tarnwick::common {

// The one failure type that helpers without a trap of their own raise, so that the
// calling handler's trap can name what failed in the "Application Error" box.
class ApplicationError : public std::exception {
public:
    explicit ApplicationError(QString description)
        : description_(std::move(description)), utf8_(description_.toUtf8()) {}

    const QString& description() const noexcept { return description_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString description_;
    QByteArray utf8_;
};

} // namespace tarnwick::common
