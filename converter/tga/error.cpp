/*
 * Gives each error code a fixed readable name that points at static text, so reporting a failure
 * allocates nothing.
 */
#include "tga/error.h"

namespace tga {

const char* code_name(ErrorCode code) {
    switch (code) {
    case ErrorCode::none:
        return "ok";
    case ErrorCode::truncated:
        return "truncated";
    case ErrorCode::malformed:
        return "malformed";
    case ErrorCode::unsupported:
        return "not a supported TGA image";
    case ErrorCode::read_failed:
        return "cannot read";
    case ErrorCode::write_failed:
        return "cannot write";
    case ErrorCode::verify_failed:
        return "verification failed";
    }
    // Reached only by a value cast into the enum that is none of the named codes, since each named
    // code returns above.
    return "unknown error";
}

} // namespace tga
