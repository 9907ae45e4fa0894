#pragma once

#include <cstdint>

namespace tga {

// Kept apart because callers react differently: a truncated file may be a copy still in
// progress, a malformed one never becomes readable, an unsupported one is valid but not ours.
enum class ErrorCode : std::uint8_t {
    none,
    truncated,
    malformed,
    unsupported,
    read_failed,
    write_failed,
    verify_failed,
};

// A static description travels with the code so no failure path allocates.
struct [[nodiscard]] Error {
    ErrorCode code = ErrorCode::none;
    const char* detail = "";

    constexpr explicit operator bool() const { return code != ErrorCode::none; }
};

constexpr Error no_error() {
    return {};
}
constexpr Error truncated(const char* detail) {
    return {ErrorCode::truncated, detail};
}
constexpr Error malformed(const char* detail) {
    return {ErrorCode::malformed, detail};
}
constexpr Error unsupported(const char* detail) {
    return {ErrorCode::unsupported, detail};
}

const char* code_name(ErrorCode code);

} // namespace tga
