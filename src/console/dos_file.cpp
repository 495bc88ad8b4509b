#include "console/dos_file.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "charset/text_encoding.h"
#include "host/file.h"

namespace {

// Large enough that a rewrite of a big file costs about what a plain copy does.
constexpr int kBufferSize = 256 * 1024;

FileIdentity identity_from(const FileStatus& status) {
    FileIdentity identity;
    identity.device = status.device;
    identity.inode = status.inode;
    identity.size = status.size;
    identity.modified_ns = status.modified_ns;
    return identity;
}

}  // namespace

bool identity_of(const char* path, FileIdentity& identity) {
    FileStatus status;
    if (!file_status(path, status)) return false;
    identity = identity_from(status);
    return true;
}

TextFile::~TextFile() {
    close();
}

void TextFile::adopt(Descriptor fd, bool writing) {
    // The descriptor comes in by value, so read_written can hand over fd_ itself and get it back
    // here.
    fd_ = std::move(fd);
    writing_ = writing;
    position_ = 0;
    at_end_ = false;
    failed_ = false;
    error_ = 0;
    hash_ = ContentHash{};
    hashed_ = 0;
    hash_gap_ = false;
    begin_ = end_ = text_end_ = 0;
    FileStatus status;
    identity_ = descriptor_status(fd_.get(), status) ? identity_from(status) : FileIdentity{};
    // Not zeroed: only bytes read or written are ever looked at.
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
}

bool TextFile::open(const char* path, const char* mode) {
    close();
    bool write = mode[0] == 'w';
    Descriptor fd = write ? open_to_write(path) : open_to_read(path);
    if (!fd.is_open()) return false;
    FileStatus status;
    // A directory is no text file, as on DOS. A pipe or a device cannot go back to a line's
    // position, which every re-read of an entry's line needs.
    int refusal = 0;
    if (!descriptor_status(fd.get(), status)) {
        refusal = errno;
    } else if (write ? status.kind == FileKind::directory : status.kind != FileKind::regular) {
        refusal = status.kind == FileKind::directory ? EISDIR : EINVAL;
    } else if (!write && status.size > INT32_MAX) {
        // setpos takes 32-bit positions, so a longer file could not be addressed to its end.
        refusal = EFBIG;
    }
    // The code is held in refusal because closing the descriptor may change errno.
    if (refusal != 0) {
        fd.close();
        errno = refusal;
        return false;
    }
    adopt(std::move(fd), write);
    return true;
}

bool TextFile::create_new(int directory, const char* name, unsigned permissions) {
    close();
    // Read and write: a copy kept for safety is read back.
    Descriptor fd = create_new_at(directory, name, permissions);
    if (!fd.is_open()) return false;
    adopt(std::move(fd), true);
    return true;
}

bool TextFile::open_over(int directory, const char* name) {
    close();
    Descriptor fd = open_over_at(directory, name);
    if (!fd.is_open()) return false;
    FileStatus status;
    if (!descriptor_status(fd.get(), status) || status.kind != FileKind::regular) {
        fd.close();
        errno = EINVAL;
        return false;
    }
    adopt(std::move(fd), true);
    return true;
}

bool TextFile::read_written() {
    // Buffered bytes must reach the file before the seek, or they would be missing from what is
    // read back. write adds nothing to the hash; the reading pass builds it.
    if (!fd_.is_open() || !writing_ || !flush()) return false;
    if (!seek_to(fd_.get(), 0)) {
        fail(errno);
        return false;
    }
    adopt(std::move(fd_), false);
    return true;
}

// Refills the read buffer; false at the end of the file, on an error, or where a position
// would no longer fit in 32 bits.
bool TextFile::fill() {
    std::int64_t room = INT32_MAX - position_;
    std::size_t want = room < kBufferSize ? static_cast<std::size_t>(room) : kBufferSize;
    begin_ = end_ = text_end_ = 0;
    if (want == 0) return false;
    for (;;) {
        const std::ptrdiff_t n = read_some(fd_.get(), buffer_.get(), want);
        if (n < 0) fail(errno);
        if (n <= 0) return false;
        end_ = static_cast<int>(n);
        // Bytes read again after a jump back are in the hash already.
        if (position_ > hashed_) {
            // A setpos jumped over bytes that were not hashed yet, so content_hash reports its
            // result as unusable until the next adopt.
            hash_gap_ = true;
        } else if (position_ + n > hashed_) {
            // With hashed_ at 100, position_ at 60 and n at 80, the 40 bytes from index 40 are new
            // and hashed_ becomes 140.
            hash_.add(buffer_.get() + (hashed_ - position_),
                      static_cast<std::size_t>(position_ + n - hashed_));
            hashed_ = position_ + n;
        }
        // Looked for once a buffer, not once a line.
        auto* eot = static_cast<const char*>(std::memchr(buffer_.get(), kEndOfText, end_));
        text_end_ = eot ? static_cast<int>(eot - buffer_.get()) : end_;
        watched();
        return true;
    }
}

void TextFile::fail(int error) {
    failed_ = true;
    // The first error is kept, as later ones may only follow from it. close clears failed_ but
    // leaves error_ until the next adopt.
    if (error_ == 0) error_ = error;
}

bool TextFile::identity_now(FileIdentity& identity) const {
    FileStatus status;
    if (!fd_.is_open() || !descriptor_status(fd_.get(), status)) return false;
    identity = identity_from(status);
    return true;
}

bool TextFile::lock_exclusive(int wait_ms) {
    if (!fd_.is_open()) return false;
    // The :: reaches the free function; the bare name would find this method. A lock not obtained
    // counts as a failure, so later writes are refused too.
    if (::lock_exclusive(fd_.get(), wait_ms)) return true;
    fail(errno);
    return false;
}

std::string_view TextFile::peek() {
    if (!fd_.is_open() || writing_) return {};
    // The view points into the buffer and holds only until the next refill. Unlike gets, it also
    // yields the bytes from 1Ah on.
    if (begin_ == end_ && !fill()) return {};
    return {buffer_.get() + begin_, static_cast<std::size_t>(end_ - begin_)};
}

void TextFile::skip(std::size_t length) {
    // length must not exceed what peek gave: it is not checked here, and begin_ would pass end_.
    begin_ += static_cast<int>(length);
    position_ += static_cast<std::int64_t>(length);
}

bool TextFile::read_to_end() {
    while (!peek().empty()) skip(peek().size());
    return error_ == 0;
}

bool TextFile::content_hash(std::uint64_t& hash, std::int64_t& length) const {
    hash = hash_.digest();
    length = hashed_;
    return !hash_gap_ && error_ == 0;
}

bool TextFile::copy_range(std::int64_t from, std::int64_t to, TextFile& out) {
    if (!fd_.is_open() || writing_ || from > to) return false;
    const std::int64_t buffer_start = position_ - begin_;
    // A range wholly in the buffer needs no read: with buffer_start at 1000, the range 1200 to
    // 1300 is 100 bytes from index 200.
    if (from >= buffer_start && to <= buffer_start + end_)
        return out.write(buffer_.get() + (from - buffer_start),
                         static_cast<std::size_t>(to - from));
    char bytes[16 * 1024];
    while (from < to) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(to - from, sizeof bytes));
        const std::ptrdiff_t n = read_some_at(fd_.get(), bytes, want, from);
        if (n <= 0) {
            // Zero bytes here mean that the file ends inside the range, which is reported as EIO.
            fail(n < 0 ? errno : EIO);
            return false;
        }
        if (!out.write(bytes, static_cast<std::size_t>(n))) return false;
        from += n;
    }
    return true;
}

char* TextFile::gets(char* buffer, int size) {
    gets_length_ = 0;
    if (!fd_.is_open() || writing_ || at_end_ || size < 2) return nullptr;
    int length = 0;
    bool line_end = false;
    while (length < size - 1 && !line_end && !at_end_) {
        if (begin_ == end_ && !fill()) break;
        if (begin_ == text_end_) {
            at_end_ = true;
            break;
        }
        const char* start = buffer_.get() + begin_;
        // With size 5 the line abcdef comes back as abcd, then as ef with its line end; the last
        // place is for the NUL.
        int run = std::min(text_end_ - begin_, size - 1 - length);
        if (auto* newline = static_cast<const char*>(std::memchr(start, '\n', run))) {
            run = static_cast<int>(newline - start) + 1;
            line_end = true;
        }
        begin_ += run;
        position_ += run;
        // Copy the run without its CR bytes.
        for (const char* end = start + run; start < end;) {
            auto* cr = static_cast<const char*>(std::memchr(start, '\r', end - start));
            const char* stop = cr ? cr : end;
            std::memcpy(buffer + length, start, stop - start);
            length += static_cast<int>(stop - start);
            start = cr ? cr + 1 : end;
        }
    }
    gets_length_ = length;
    if (length == 0) return nullptr;
    buffer[length] = '\0';
    return buffer;
}

std::string_view TextFile::text_ahead() {
    if (!fd_.is_open() || writing_ || at_end_) return {};
    if (begin_ == end_ && !fill()) return {};
    return {buffer_.get() + begin_, static_cast<std::size_t>(std::max(text_end_ - begin_, 0))};
}

void TextFile::watch(EncodingDetector* detector) {
    detector_ = detector;
    watched_to_ = position_;
    watched();
}

// What the buffer holds goes to the detector in one piece, up to the byte 1Ah: the text ends
// there. Bytes read again after a setpos went to it the first time.
void TextFile::watched() {
    const std::int64_t buffer_start = position_ - begin_;
    if (!detector_ || buffer_start + end_ <= watched_to_) return;
    // Watching may begin inside a buffer: with watched_to_ at 1000 and the buffer starting at 800,
    // the first 200 bytes are left out.
    const std::int64_t skip = std::max<std::int64_t>(watched_to_ - buffer_start, 0);
    if (skip < text_end_)
        detector_->feed(
            std::string_view(buffer_.get() + skip, static_cast<std::size_t>(text_end_ - skip)));
    // After 1Ah the mark INT64_MAX stops the feeding, even when setpos goes back, until watch is
    // called again.
    watched_to_ = text_end_ < end_ ? INT64_MAX : buffer_start + end_;
}

std::string_view TextFile::next_block() {
    if (!fd_.is_open() || writing_ || at_end_) return {};
    if (begin_ == end_ && !fill()) return {};
    const char* start = buffer_.get() + begin_;
    const int run = text_end_ - begin_;
    if (text_end_ < end_) at_end_ = true;
    begin_ += run;
    position_ += run;
    return {start, static_cast<std::size_t>(run)};
}

bool TextFile::line_goes_on() {
    const std::string_view rest = peek();
    if (rest.empty() || rest[0] == kEndOfText || rest[0] == '\n') return false;
    return !rest.starts_with("\r\n");
}

bool TextFile::setpos(std::int32_t position) {
    if (!fd_.is_open() || writing_ || position < 0) return false;
    // Going back must lift the end mark set at 1Ah, or gets and next_block would give nothing.
    at_end_ = false;
    std::int64_t buffer_start = position_ - begin_;
    if (position >= buffer_start && position - buffer_start <= end_) {
        begin_ = static_cast<int>(position - buffer_start);
        position_ = position;
        return true;
    }
    begin_ = end_ = text_end_ = 0;
    if (!seek_to(fd_.get(), position)) return false;
    position_ = position;
    return true;
}

bool TextFile::flush() {
    // For writers only: in a reader end_ counts loaded bytes, which this would write out, so the
    // callers test writing_ first. After a failure nothing more is written and the buffered bytes
    // are dropped.
    if (end_ > 0 && !failed_ &&
        !write_all(fd_.get(), buffer_.get(), static_cast<std::size_t>(end_)))
        fail(errno);
    end_ = 0;
    return !failed_;
}

bool TextFile::write(const char* bytes, std::size_t length) {
    if (!fd_.is_open() || !writing_) return false;
    while (length > 0 && !failed_) {
        // A full buffer is written only when more bytes come: 300000 into an empty one go in as
        // 262144, a flush, then 37856 left waiting.
        if (end_ == kBufferSize && !flush()) return false;
        const auto n = std::min<std::size_t>(length, static_cast<std::size_t>(kBufferSize - end_));
        std::memcpy(buffer_.get() + end_, bytes, n);
        end_ += static_cast<int>(n);
        position_ += static_cast<std::int64_t>(n);
        bytes += n;
        length -= n;
    }
    return !failed_;
}

bool TextFile::sync() {
    if (!fd_.is_open() || !writing_) return fd_.is_open() && !failed_;
    if (flush() && !sync_to_disk(fd_.get())) fail(errno);
    return !failed_;
}

bool TextFile::end_here() {
    if (!fd_.is_open() || !writing_) return false;
    // position_ counts the bytes written since opening, so what an open_over file held beyond them
    // is cut off.
    if (flush() && !truncate_to(fd_.get(), position_)) fail(errno);
    return !failed_;
}

bool TextFile::close() {
    if (!fd_.is_open()) return true;
    if (writing_) flush();
    // A failing close counts for a writer, whose last bytes may be lost with it; for a reader it
    // is ignored.
    if (!fd_.close() && writing_) fail(errno);
    bool ok = !failed_;
    failed_ = false;
    writing_ = false;
    begin_ = end_ = text_end_ = 0;
    return ok;
}
