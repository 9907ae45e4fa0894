/*
 * Creates the link through std::filesystem with UTF-16 paths, and reports any error code as false.
 */
#include "SymbolicLink.h"

#include <filesystem>
#include <system_error>

bool MakeSymbolicLink(const QString& target, const QString& link) {
    std::error_code error;
    std::filesystem::create_symlink(std::filesystem::path(target.toStdU16String()),
                                    std::filesystem::path(link.toStdU16String()), error);
    return !error;
}
