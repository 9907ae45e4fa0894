/*
 * Copies extended attributes from a path to an open descriptor. It lists the source's names
 * without following a final link, then removes from the target each name the source lacks, except
 * security.* names. It then reads each source value and writes it to the target. readGrowing
 * repeats each size query and read while the data outgrows the buffer. A file system without
 * attribute support counts as success, with nothing copied.
 */
#include "batch/ExtendedAttributes.h"

#include <cerrno>
#include <cstring>
#include <sys/types.h>
#include <sys/xattr.h>
#include <vector>

namespace tarnwick::batch {

namespace {

// The names of a list as the kernel hands it over: each ends in a NUL.
std::vector<std::string> splitNames(const std::vector<char>& list) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at < list.size();) {
        // Building a std::string from a char pointer stops at the first NUL, so each step takes
        // one name and moves past its terminator. An empty run between two NULs adds no name.
        const std::string name(list.data() + at);
        at += name.size() + 1;
        if (!name.empty())
            names.push_back(name);
    }
    return names;
}

// Sizes may grow between the query and the read; ERANGE means try again with the new size.
template <typename Query> bool readGrowing(Query query, std::vector<char>& out) {
    for (;;) {
        // A null buffer of size 0 asks only for the current size.
        const ssize_t size = query(nullptr, 0);
        if (size < 0)
            return false;
        out.resize(static_cast<std::size_t>(size));
        const ssize_t got = query(out.data(), out.size());
        if (got >= 0) {
            out.resize(static_cast<std::size_t>(got));
            return true;
        }
        // ERANGE means the data grew after the size query, so the loop asks again. Any other errno
        // is left as it is for the caller to test.
        if (errno != ERANGE)
            return false;
    }
}

bool unsupported(int err) {
    return err == ENOTSUP || err == ENOSYS;
}

std::string because(const char* what, const std::string& name, int err) {
    return std::string(what) + (name.empty() ? std::string() : " " + name) + " (" +
           std::strerror(err) + ")";
}

} // namespace

std::string CopyExtendedAttributes(const std::string& from, int to) {
    std::vector<char> list;
    if (!readGrowing(
            [&](char* buf, std::size_t size) { return ::llistxattr(from.c_str(), buf, size); },
            list)) {
        // A file system without extended attributes is not an error: there is simply nothing to
        // copy.
        if (unsupported(errno))
            return {};
        return because("cannot list its extended attributes", {}, errno);
    }
    const std::vector<std::string> wanted = splitNames(list);

    std::vector<char> ownList;
    if (!readGrowing([&](char* buf, std::size_t size) { return ::flistxattr(to, buf, size); },
                     ownList))
        return unsupported(errno) ? std::string()
                                  : because("cannot list the new file's attributes", {}, errno);
    // Names the source also has are left in place because the loop below overwrites them, so only
    // attributes the source lacks are removed.
    for (const std::string& name : splitNames(ownList)) {
        bool keep = false;
        for (const std::string& w : wanted)
            keep = keep || w == name;
        // The new file's own label is replaced below when the original has one.
        if (!keep && name.rfind("security.", 0) != 0 && ::fremovexattr(to, name.c_str()) != 0)
            return because("cannot drop the inherited attribute", name, errno);
    }

    std::vector<char> value;
    for (const std::string& name : wanted) {
        if (!readGrowing(
                [&](char* buf, std::size_t size) {
                    return ::lgetxattr(from.c_str(), name.c_str(), buf, size);
                },
                value)) {
            if (errno == ENODATA)
                continue; // removed since it was listed
            return because("cannot read its extended attribute", name, errno);
        }
        // Flags of 0 create the attribute, or replace it if it already exists.
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return because("cannot keep its extended attribute", name, errno);
    }
    return {};
}

} // namespace tarnwick::batch
