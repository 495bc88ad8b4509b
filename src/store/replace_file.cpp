#include "store/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "console/file_stem.h"
#include "host/directory.h"
#include "host/file.h"
#include "host/file_identity.h"
#include "host/signals.h"
#include "menu/model.h"

namespace fs = std::filesystem;

namespace {

// The mode of a copy kept while the data file is written over: this user's alone, and without
// any write bit, which no temporary file of a rename has (the data file it copies has one).
constexpr unsigned kCopyMode = 0400;

bool same_file(const FileIdentity& one, const FileIdentity& other) {
    return one.device == other.device && one.inode == other.inode;
}

// True when `name` in the target's directory is the file `file` has open.
bool names(const RewriteTarget& target, const std::string& name, const TextFile& file) {
    FileStatus named;
    return entry_status(target.directory.get(), name.c_str(), named) &&
           named.device == file.opened_identity().device &&
           named.inode == file.opened_identity().inode;
}

// The rest of `from`, every byte as it is, to `to`; false when a read or a write failed.
bool copy_rest(TextFile& from, TextFile& to) {
    for (std::string_view bytes = from.peek(); !bytes.empty(); bytes = from.peek()) {
        to.write(bytes.data(), bytes.size());
        from.skip(bytes.size());
    }
    return from.error() == 0 && to.error() == 0;
}

enum class Found { gone, removed, in_use, other };

// A temporary file nobody holds locked was left by a run that ended before it could remove it;
// a copy of a file that was being written over may be the only whole content left, and stays.
Found remove_if_stale(const RewriteTarget& target) {
    const int directory = target.directory.get();
    const char* name = target.temporary.c_str();
    const Descriptor fd = open_to_read_at(directory, name);
    if (!fd.is_open()) return errno == ENOENT ? Found::gone : Found::other;
    FileStatus held;
    FileStatus named;
    if (!descriptor_status(fd.get(), held) || held.kind != FileKind::regular) return Found::other;
    if (!lock_exclusive(fd.get(), 0) && errno == EWOULDBLOCK) return Found::in_use;
    if (held.mode == kCopyMode) return Found::other;
    if (!entry_status(directory, name, named)) return Found::gone;
    if (named.device != held.device || named.inode != held.inode)
        return Found::gone;  // replaced meanwhile: look again
    return remove_at(directory, name) || errno == ENOENT ? Found::removed : Found::other;
}

}  // namespace

std::string temporary_name(const std::string& file_name) {
    std::string name = file_name.substr(0, file_stem_length(file_name)) + ".$$$";
    // A data file called "x.$$$" must not be its own temporary file.
    if (name == file_name) name += ".$$$";
    return name;
}

bool find_rewrite_target(const char* data_file, RewriteTarget& target) {
    std::error_code error;
    // Rewriting a symbolic link's target, not replacing the link with a plain file.
    fs::path path = fs::canonical(data_file, error);
    if (error) {
        errno = error.value();
        return false;
    }
    FileStatus status;
    if (!file_status(path.c_str(), status)) return false;
    if (status.kind != FileKind::regular) {
        errno = EINVAL;
        return false;
    }
    // A file marked read-only is not replaced, even by a user the mark does not bind.
    if ((status.mode & 0222) == 0) {
        errno = EACCES;
        return false;
    }
    if (!can_write(path.c_str())) return false;
    target.directory = open_directory(path.parent_path().c_str());
    if (!target.directory.is_open()) return false;
    target.path = path.string();
    target.name = path.filename().string();
    target.temporary = temporary_name(target.name);
    return true;
}

bool claim_temporary(const RewriteTarget& target, TextFile& out,
                     const std::function<bool()>& keep_waiting, EndingSignalsDeferred& deferred) {
    for (;;) {
        bool in_use = false;
        if (out.create_new(target.directory.get(), target.temporary.c_str(), 0600)) {
            // Another run may have taken the new file for a stale one before the lock was in
            // place and removed it: then it is made again.
            if (out.lock_exclusive(0) && names(target, target.temporary, out)) return true;
            out.close();
            in_use = true;
        } else if (errno != EEXIST) {
            return false;
        } else {
            const Found found = remove_if_stale(target);
            if (found == Found::other) {
                errno = EEXIST;
                return false;
            }
            in_use = found == Found::in_use;
        }
        if (!in_use) continue;
        deferred.let_through();
        if (!keep_waiting()) {
            errno = EBUSY;
            return false;
        }
    }
}

LeftBehind left_behind(const RewriteTarget& target) {
    const Descriptor fd = open_to_read_at(target.directory.get(), target.temporary.c_str());
    if (!fd.is_open()) {
        FileStatus named;
        return entry_status(target.directory.get(), target.temporary.c_str(), named)
                   ? LeftBehind::unknown
                   : LeftBehind::none;
    }
    FileStatus held;
    if (!descriptor_status(fd.get(), held) || held.kind != FileKind::regular)
        return LeftBehind::unknown;
    if (!lock_exclusive(fd.get(), 0) && errno == EWOULDBLOCK) return LeftBehind::none;
    return held.mode == kCopyMode ? LeftBehind::copy : LeftBehind::none;
}

namespace {

// Whether another file beside the data file has the same temporary name (menu.txt and
// menu.dat share menu.$$$): then a copy there may be either one's.
bool temporary_shared(const RewriteTarget& target) {
    const std::string directory = fs::path(target.path).parent_path().string();
    bool shared = false;
    for_each_entry(directory.c_str(), [&](const char* name) {
        FileStatus status;
        shared = name != target.name && name != target.temporary &&
                 temporary_name(name) == target.temporary &&
                 entry_status(target.directory.get(), name, status) &&
                 status.kind == FileKind::regular;
        return shared;
    });
    return shared;
}

void copy_name(char (&dest)[kPathSize], const std::string& name) {
    dest[name.copy(dest, kPathSize - 1)] = '\0';
}

}  // namespace

void note_left_behind(MenuContent& content) {
    RewriteTarget target;
    content.left_behind[0] = content.left_behind_of[0] = '\0';
    if (!find_rewrite_target(content.data_file, target) ||
        left_behind(target) != LeftBehind::copy || target.temporary.size() >= kPathSize ||
        target.name.size() >= kPathSize)
        return;
    copy_name(content.left_behind, target.temporary);
    if (!temporary_shared(target)) copy_name(content.left_behind_of, target.name);
}

FileRewrite::~FileRewrite() {
    if (finished_ || !copy_.is_open()) return;
    // A data file that cannot get its old content back keeps the copy beside it.
    if (written_over_ && !restore()) return;
    if (names(target_, target_.temporary, copy_))
        remove_at(target_.directory.get(), target_.temporary.c_str());
}

FileRewrite::Start FileRewrite::start(const LoadedContent& loaded,
                                      const std::function<bool()>& keep_waiting,
                                      EndingSignalsDeferred& deferred) {
    if (!claim_temporary(target_, copy_, keep_waiting, deferred)) return Start::failed;
    FileStatus status;
    if (!descriptor_status(in_.descriptor(), status)) return Start::failed;
    mode_ = status.mode;
    if (!in_place_ && status.links == 1 && give_identity(in_.descriptor(), copy_.descriptor()))
        return Start::ready;
    in_place_ = true;
    return write_over(loaded);
}

FileRewrite::Start FileRewrite::write_over(const LoadedContent& loaded) {
    // Whatever of the identity the copy took, it is readable by this user alone.
    if (!set_mode(copy_.descriptor(), 0600)) return Start::failed;
    if (!copy_rest(in_, copy_)) {
        errno = in_.error() != 0 ? in_.error() : copy_.error();
        return Start::failed;
    }
    std::uint64_t hash = 0;
    std::int64_t length = 0;
    if (!in_.content_hash(hash, length) || hash != loaded.hash || length != loaded.length)
        return Start::changed;
    if (!copy_.sync()) {
        errno = copy_.error();
        return Start::failed;
    }
    // From here on the copy is whole: the mark tells a later run to leave it alone.
    if (!set_mode(copy_.descriptor(), kCopyMode) || !sync_directory(target_.directory.get()) ||
        !copy_.read_written())
        return Start::failed;
    FileIdentity now;
    if (!in_.identity_now(now) || now != in_.opened_identity()) return Start::changed;
    if (!in_place_file_.open_over(target_.directory.get(), target_.name.c_str()))
        return Start::failed;
    if (!same_file(in_place_file_.opened_identity(), now)) {
        errno = ENOENT;  // another file by the name now
        return Start::failed;
    }
    written_over_ = true;
    return Start::ready;
}

// A write by a user without the right to keep them clears the set-id bits and a file
// capability: the identity is given once more after the content, and the mode of a file
// written over is put back where this user may.
bool FileRewrite::sync() {
    TextFile& written = destination();
    if (!(in_place_ ? written.end_here() : written.sync())) {
        errno = written.error();
        return false;
    }
    if (in_place_) {
        set_mode(written.descriptor(), mode_);
    } else if (!give_identity(in_.descriptor(), written.descriptor())) {
        errno = EPERM;
        return false;
    }
    if (!written.sync()) {
        errno = written.error();
        return false;
    }
    return true;
}

bool FileRewrite::finish() {
    if (in_place_) {
        in_place_file_.close();
        written_over_ = false;
        finished_ = true;
        if (names(target_, target_.temporary, copy_))
            remove_at(target_.directory.get(), target_.temporary.c_str());
        return true;
    }
    // The names are the two files still, right before the one step that swaps them.
    if (!names(target_, target_.name, in_)) {
        errno = ENOENT;
        return false;
    }
    if (!names(target_, target_.temporary, copy_)) {
        errno = EEXIST;
        return false;
    }
    const int dir = target_.directory.get();
    const char* temporary = target_.temporary.c_str();
    const char* name = target_.name.c_str();
    // An exchange, checked afterwards, is safe where a rename checked before would leave a
    // moment in which another user could swap the temporary file for a link of his.
    if (exchange_at(dir, temporary, name)) {
        if (!names(target_, target_.name, copy_)) {
            exchange_at(dir, temporary, name);
            errno = EEXIST;
            return false;
        }
        if (names(target_, target_.temporary, in_)) remove_at(dir, temporary);
    } else if (errno != EINVAL || !rename_at(dir, temporary, name)) {
        return false;  // EINVAL: a file system without exchange, which renames alone
    }
    finished_ = true;
    // The new content is in place; syncing the directory only makes the new name survive a
    // crash, so its failure does not undo the change.
    sync_directory(dir);
    return true;
}

// The old content written back over the data file, from the copy.
bool FileRewrite::restore() {
    in_place_file_.close();
    TextFile over;
    if (!over.open_over(target_.directory.get(), target_.name.c_str()) || !copy_.setpos(0))
        return false;
    return same_file(over.opened_identity(), in_.opened_identity()) && copy_rest(copy_, over) &&
           over.end_here() && over.sync() && over.close();
}
