#pragma once

#include <string>

namespace tarnwick::batch {

// Gives the open file `to` exactly the extended attributes of the file at `from`: its
// POSIX ACLs, its security label and the user's own attributes are all kept there, and
// whatever `to` inherited from its folder (a default ACL) is taken away, so the copy grants
// no one more than the original did. Run it after the permission bits are set, since an
// ACL decides them. Empty on success; otherwise the reason, naming the attribute.
std::string CopyExtendedAttributes(const std::string& from, int to);

} // namespace tarnwick::batch
