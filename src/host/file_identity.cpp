#include "host/file_identity.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "host/shared_library.h"

namespace {

// libacl's functions, from the library the first rewrite opens: a run that rewrites nothing
// maps none of it.
struct AclFunctions {
    decltype(&::acl_get_fd) get_fd = nullptr;
    decltype(&::acl_equiv_mode) equiv_mode = nullptr;
    decltype(&::acl_set_fd) set_fd = nullptr;
    decltype(&::acl_free) free = nullptr;
};

const AclFunctions* acl_functions() {
    static const AclFunctions* found = []() -> const AclFunctions* {
        static SharedLibrary library("libacl.so.1");
        static AclFunctions functions;
        library.find(functions.get_fd, "acl_get_fd");
        library.find(functions.equiv_mode, "acl_equiv_mode");
        library.find(functions.set_fd, "acl_set_fd");
        library.find(functions.free, "acl_free");
        return library.usable() ? &functions : nullptr;
    }();
    return found;
}

bool give_owner(int to, const struct stat& from) {
    struct stat now;
    return ::fchown(to, from.st_uid, from.st_gid) == 0 && ::fstat(to, &now) == 0 &&
           now.st_uid == from.st_uid && now.st_gid == from.st_gid;
}

// Also a file without ACL entries of its own: the new file may have taken some from its
// directory's default ACL, and they must go.
// Without the library the ACL cannot be read, so it cannot be known to be kept.
bool give_acl(int from, int to) {
    const AclFunctions* acl_library = acl_functions();
    if (acl_library == nullptr) return false;
    acl_t acl = acl_library->get_fd(from);
    if (!acl) return errno == ENOTSUP;  // a file system without ACLs: none to keep
    const bool extended = acl_library->equiv_mode(acl, nullptr) != 0;
    const bool given = acl_library->set_fd(to, acl) == 0 || (!extended && errno == ENOTSUP);
    acl_library->free(acl);
    return given;
}

// After the owner (a change of owner clears the set-id bits) and the ACL (whose mask the group
// bits are).
bool give_mode(int to, mode_t mode) {
    struct stat now;
    return ::fchmod(to, mode & 07777) == 0 && ::fstat(to, &now) == 0 &&
           (now.st_mode & 07777) == (mode & 07777);
}

// The value of the attribute `name`; false when it has none or cannot be read.
bool attribute(int fd, const char* name, std::string& value) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;  // grown meanwhile: again
    }
}

bool attribute_names(int fd, std::string& names) {
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) return false;
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// Every attribute this user can read, in every namespace; the ACL went with give_acl. One that
// cannot be set is kept all the same where the new file has it already (a security label
// given by the policy).
bool give_attributes(int from, int to) {
    std::string names;
    if (!attribute_names(from, names)) return errno == ENOTSUP;
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
        const char* name = names.c_str() + at;
        if (std::string_view(name).starts_with("system.posix_acl_")) continue;
        std::string value;
        if (!attribute(from, name, value)) {
            if (errno == ENODATA) continue;  // removed meanwhile
            return false;
        }
        if (::fsetxattr(to, name, value.data(), value.size(), 0) == 0) continue;
        std::string present;
        if (!attribute(to, name, present) || present != value) return false;
    }
    return true;
}

}  // namespace

bool give_identity(int from, int to) {
    struct stat info;
    if (::fstat(from, &info) != 0) return false;
    return give_owner(to, info) && give_acl(from, to) && give_mode(to, info.st_mode) &&
           give_attributes(from, to);
}
