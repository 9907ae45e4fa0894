/*
 * Counts every message and prints it when echoing; a Yes/No question is answered No, any other Ok.
 */
#include "common/NullUi.h"

#include <cstdio>

namespace tarnwick::common {

MessageAnswer NullUi::message(const QString& text, const QString&, MessageButtons buttons,
                              MessageIcon) {
    ++messagesShown_;
    if (echo_)
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

} // namespace tarnwick::common
