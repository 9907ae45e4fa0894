#include "common/NullUi.h"

#include <cstdio>

MessageAnswer NullUi::message(const QString& text, const QString&, MessageButtons buttons,
                              MessageIcon) {
    ++messagesShown_;
    if (echo_)
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}
