// A rewrite keeps the data file the same file to its users: owner, group, every mode bit, ACL,
// extended attributes and links. Where a new file could not have them all, the file is written
// over from a copy kept beside it, and that copy goes once the new content is on the disk, or
// gives the old content back when the write fails.
#include <acl/libacl.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/acl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "edit/rewrite.h"
#include "support/child_process.h"
#include "support/scratch_menu.h"

namespace {

const RewriteMessages kMessages{"first\n", "second\n"};
const std::string kBefore = "#title\nA echo a\n/a1 echo child\nB echo b\n";
const std::string kAfter = "#title\nN new\nA echo a\n/a1 echo child\nB echo b\n";

constexpr uid_t kNobody = 65534;
constexpr uid_t kOwner = 4242;  // numbers only: no account needs to exist
constexpr gid_t kSharedGroup = 4343;

// Everything but the content that makes a file the one its users know.
struct Identity {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    std::string acl;
    std::map<std::string, std::string> attributes;
    bool operator==(const Identity&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Identity& id) {
    out << "owner " << id.owner << " group " << id.group << " mode " << std::oct << id.mode
        << std::dec << " links " << id.links << " acl [" << id.acl << "]";
    for (const auto& [name, value] : id.attributes) out << " " << name << "=" << value;
    return out;
}

Identity identity_of_path(const std::string& path) {
    Identity id;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return id;
    id.owner = info.st_uid;
    id.group = info.st_gid;
    id.mode = info.st_mode & 07777;
    id.links = info.st_nlink;
    if (acl_t acl = ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS)) {
        if (char* text = ::acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS)) {
            id.acl = text;
            ::acl_free(text);
        }
        ::acl_free(acl);
    }
    char names[4096];
    const ssize_t length = ::listxattr(path.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
        char value[1024];
        const ssize_t size = ::getxattr(path.c_str(), names + at, value, sizeof value);
        id.attributes[names + at] =
            size >= 0 ? std::string(value, static_cast<std::size_t>(size)) : "(unreadable)";
    }
    return id;
}

ino_t inode_of(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

bool root() {
    return ::geteuid() == 0;
}

enum class Editor { this_user, nobody, group_member };
enum class Way { renamed, written_over };

// Becomes `who` in a child; false when that was not possible.
bool become(Editor who) {
    if (who == Editor::this_user) return true;
    if (who == Editor::nobody) return drop_root();
    const gid_t groups[] = {kSharedGroup};
    return ::setgroups(1, groups) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0 &&
           ::setresuid(kNobody, kNobody, kNobody) == 0;
}

class KeptIdentity : public ScratchMenuTest {
  protected:
    // The data file in `directory` (the scratch directory when empty), loaded.
    void prepare(const std::string& directory = "") {
        ::chmod(dir.dir().c_str(), 0755);
        load(kBefore, directory);
    }

    // Adds a line as `who` and checks that the content changed and nothing else did.
    void expect_kept(Editor who, Way way) {
        const Identity before = identity_of_path(data);
        const ino_t inode = inode_of(data);
        const auto names_before = names();
        const int status = run_in_child([&] {
            if (!become(who)) return 97;
            menu.cursor.lev = 0;
            menu.cursor.i = 1;
            return rewrite_data(menu, Rewrite::add, "N new\n", kMessages) == RewriteResult::done
                       ? 0
                       : 1;
        });
        ASSERT_EQ(status, 0) << "97: could not become the editor; 98: the failure screen";
        EXPECT_EQ(file(), kAfter);
        EXPECT_EQ(identity_of_path(data), before);
        if (way == Way::written_over)
            EXPECT_EQ(inode_of(data), inode) << "not written over";
        else
            EXPECT_NE(inode_of(data), inode) << "not renamed into place";
        EXPECT_EQ(names(), names_before);
    }
};

TEST_F(KeptIdentity, SymbolicLinkToTheFile) {
    ::chmod(dir.dir().c_str(), 0755);
    std::filesystem::create_directory(dir.path("real"));
    write_file(dir.path("real/main.dat"), kBefore);
    ::chmod(dir.path("real/main.dat").c_str(), 0640);
    std::filesystem::create_symlink("real/main.dat", dir.path("link.dat"));
    data = dir.path("link.dat");
    use(data);
    expect_kept(Editor::this_user, Way::renamed);
    EXPECT_TRUE(std::filesystem::is_symlink(data));
}

TEST_F(KeptIdentity, SecondHardLinkIsWrittenOverAndStaysALink) {
    prepare();
    ASSERT_EQ(::link(data.c_str(), dir.path("other.dat").c_str()), 0);
    // A write clears the set-user-ID bit where its writer may not keep it: it is put back.
    ASSERT_EQ(::chmod(data.c_str(), 04754), 0);
    expect_kept(Editor::this_user, Way::written_over);
    EXPECT_EQ(read_file(dir.path("other.dat")), kAfter);
}

TEST_F(KeptIdentity, SetIdAndStickyBits) {
    prepare();
    for (mode_t mode : {04755u, 02664u, 01644u, 07775u}) {
        SCOPED_TRACE(mode);
        write_file(data, kBefore);
        use(data);
        ASSERT_EQ(::chmod(data.c_str(), mode), 0);
        expect_kept(Editor::this_user, Way::renamed);
    }
}

// The group bits of a file with an ACL are its mask: a copy without the ACL would give the
// whole group what only the named user had.
TEST_F(KeptIdentity, AccessControlList) {
    prepare();
    acl_t acl = ::acl_from_text("u::rw-,u:65534:rw-,g::r--,m::rw-,o::---");
    ASSERT_NE(acl, nullptr);
    const int set = ::acl_set_file(data.c_str(), ACL_TYPE_ACCESS, acl);
    ::acl_free(acl);
    if (set != 0) GTEST_SKIP() << "the test directory's file system keeps no ACLs";
    expect_kept(Editor::this_user, Way::renamed);
    EXPECT_NE(identity_of_path(data).acl.find("user:65534:rw-"), std::string::npos);
}

TEST_F(KeptIdentity, ExtendedAttributesOfEveryNamespaceTheUserMaySet) {
    prepare();
    if (::setxattr(data.c_str(), "user.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "the test directory's file system keeps no user attributes";
    if (root()) {
        ASSERT_EQ(::setxattr(data.c_str(), "trusted.note", "root's", 6, 0), 0);
    }
    expect_kept(Editor::this_user, Way::renamed);
}

// In a sticky directory the rename would be refused as well.
TEST_F(KeptIdentity, AnotherUsersFileIsWrittenOverAndKeepsItsOwner) {
    if (!root()) GTEST_SKIP() << "needs root to let a second user edit another's file";
    for (mode_t directory : {0777u, 01777u}) {
        SCOPED_TRACE(directory);
        prepare();
        ASSERT_EQ(::chmod(dir.dir().c_str(), directory), 0);
        ASSERT_EQ(::chmod(data.c_str(), 0666), 0);
        expect_kept(Editor::nobody, Way::written_over);
    }
}

// A member of the directory's group edits another member's file: a new file would be the
// editor's, and its owner could no longer write it.
TEST_F(KeptIdentity, SetGroupIdDirectoryDoesNotHandTheFileToTheEditor) {
    if (!root()) GTEST_SKIP() << "needs root to make the users and the group";
    ::chmod(dir.dir().c_str(), 0755);
    const std::string shared = dir.path("shared");
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), 0, kSharedGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
    load(kBefore, shared);
    ASSERT_EQ(::chown(data.c_str(), kOwner, kSharedGroup), 0);
    ASSERT_EQ(::chmod(data.c_str(), 0664), 0);
    expect_kept(Editor::group_member, Way::written_over);
}

// Written over, a file that cannot grow gets its old content back from the copy, and the copy
// goes.
TEST_F(KeptIdentity, AFailedWriteOverPutsTheOldContentBack) {
    std::string big;
    for (int k = 0; k < 200; ++k) big += "/child" + std::to_string(k) + " command\n";
    prepare();
    write_file(data, "A a\n" + big);
    use(data);
    ASSERT_EQ(::link(data.c_str(), dir.path("other.dat").c_str()), 0);
    const auto size = static_cast<rlim_t>(std::filesystem::file_size(data));
    const int status = run_in_child([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{size + 8, size + 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        menu.cursor.lev = 0;
        menu.cursor.i = 1;
        try {
            rewrite_data(menu, Rewrite::add, "N a line longer than the room left\n", kMessages);
        } catch (const ScriptRanDry&) {
            return 0;  // the failure screen waits
        }
        return 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file(), "A a\n" + big);
    EXPECT_EQ(names(), (std::vector<std::string>{"main.dat", "other.dat"}));
}

// A copy left by a run that ended while it wrote the file over may hold the only whole
// content: no later run removes it.
TEST_F(KeptIdentity, ACopyLeftFromAWriteOverIsNeverRemoved) {
    prepare();
    write_file(dir.path("main.$$$"), "the old content");
    ASSERT_EQ(::chmod(dir.path("main.$$$").c_str(), 0400), 0);
    const int status = run_in_child([&] {
        menu.cursor.lev = 0;
        menu.cursor.i = 1;
        try {
            rewrite_data(menu, Rewrite::add, "N new\n", kMessages);
        } catch (const ScriptRanDry&) {
            return 0;
        }
        return 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(file(), kBefore);
    EXPECT_EQ(read_file(dir.path("main.$$$")), "the old content");
}

}  // namespace
