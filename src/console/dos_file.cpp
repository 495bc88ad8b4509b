#include "console/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "charset/text_encoding.h"

namespace {

// Large enough that a rewrite of a big file costs about what a plain copy does.
constexpr int kBufferSize = 256 * 1024;
constexpr char kEndOfText = 0x1A;

bool write_all(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

TextFile::~TextFile() {
    close();
}

void TextFile::adopt(int fd, bool writing) {
    fd_ = fd;
    writing_ = writing;
    position_ = 0;
    at_end_ = false;
    failed_ = false;
    begin_ = end_ = text_end_ = 0;
    // Not zeroed: only bytes read or written are ever looked at.
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kBufferSize);
}

bool TextFile::open(const char* path, const char* mode) {
    close();
    bool write = mode[0] == 'w';
    // Not waiting on a FIFO without a writer (a regular file ignores O_NONBLOCK).
    int flags = write ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY | O_NONBLOCK;
    int fd = ::open(path, flags | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat info;
    // A directory is no text file, as on DOS. A pipe or a device cannot go back to a line's
    // position, which every re-read of an entry's line needs.
    bool usable =
        ::fstat(fd, &info) == 0 &&
        (write ? !S_ISDIR(info.st_mode) : S_ISREG(info.st_mode) && info.st_size <= INT32_MAX);
    if (!usable) {
        ::close(fd);
        return false;
    }
    adopt(fd, write);
    return true;
}

bool TextFile::create_new(const char* path, unsigned permissions) {
    close();
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions & 0777);
    if (fd < 0) return false;
    // The umask must not narrow the bits the caller asked for (a rewrite keeps the file's mode).
    if (::fchmod(fd, permissions & 0777) != 0) {
        ::close(fd);
        ::unlink(path);
        return false;
    }
    adopt(fd, true);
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
        ssize_t n = ::read(fd_, buffer_.get(), want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        end_ = static_cast<int>(n);
        // Looked for once a buffer, not once a line.
        auto* eot = static_cast<const char*>(std::memchr(buffer_.get(), kEndOfText, end_));
        text_end_ = eot ? static_cast<int>(eot - buffer_.get()) : end_;
        watched();
        return true;
    }
}

char* TextFile::gets(char* buffer, int size) {
    gets_length_ = 0;
    if (fd_ < 0 || writing_ || at_end_ || size < 2) return nullptr;
    int length = 0;
    bool line_end = false;
    while (length < size - 1 && !line_end && !at_end_) {
        if (begin_ == end_ && !fill()) break;
        if (begin_ == text_end_) {
            at_end_ = true;
            break;
        }
        const char* start = buffer_.get() + begin_;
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
    const std::int64_t skip = std::max<std::int64_t>(watched_to_ - buffer_start, 0);
    if (skip < text_end_)
        detector_->feed(
            std::string_view(buffer_.get() + skip, static_cast<std::size_t>(text_end_ - skip)));
    watched_to_ = text_end_ < end_ ? INT64_MAX : buffer_start + end_;
}

std::string_view TextFile::next_block() {
    if (fd_ < 0 || writing_ || at_end_) return {};
    if (begin_ == end_ && !fill()) return {};
    const char* start = buffer_.get() + begin_;
    const int run = text_end_ - begin_;
    if (text_end_ < end_) at_end_ = true;
    begin_ += run;
    position_ += run;
    return {start, static_cast<std::size_t>(run)};
}

bool TextFile::setpos(std::int32_t position) {
    if (fd_ < 0 || writing_ || position < 0) return false;
    at_end_ = false;
    std::int64_t buffer_start = position_ - begin_;
    if (position >= buffer_start && position - buffer_start <= end_) {
        begin_ = static_cast<int>(position - buffer_start);
        position_ = position;
        return true;
    }
    begin_ = end_ = text_end_ = 0;
    if (::lseek(fd_, position, SEEK_SET) < 0) return false;
    position_ = position;
    return true;
}

bool TextFile::flush() {
    if (end_ > 0 && !failed_ && !write_all(fd_, buffer_.get(), static_cast<std::size_t>(end_)))
        failed_ = true;
    end_ = 0;
    return !failed_;
}

bool TextFile::puts(const char* text) {
    if (fd_ < 0 || !writing_) return false;
    const char* end = text + std::strlen(text);
    while (text < end && !failed_) {
        auto* newline = static_cast<const char*>(std::memchr(text, '\n', end - text));
        const char* stop = newline ? newline : end;
        while (text < stop) {
            if (end_ == kBufferSize && !flush()) return false;
            int n = static_cast<int>(std::min<std::ptrdiff_t>(stop - text, kBufferSize - end_));
            std::memcpy(buffer_.get() + end_, text, n);
            end_ += n;
            position_ += n;
            text += n;
        }
        if (newline) {
            if (end_ + 2 > kBufferSize && !flush()) return false;
            buffer_[end_++] = '\r';
            buffer_[end_++] = '\n';
            position_ += 2;
            ++text;
        }
    }
    return !failed_;
}

bool TextFile::sync() {
    if (fd_ < 0 || !writing_) return fd_ >= 0 && !failed_;
    if (flush() && ::fsync(fd_) != 0) failed_ = true;
    return !failed_;
}

bool TextFile::close() {
    if (fd_ < 0) return true;
    if (writing_) flush();
    if (::close(fd_) != 0 && writing_) failed_ = true;
    fd_ = -1;
    bool ok = !failed_;
    failed_ = false;
    writing_ = false;
    begin_ = end_ = text_end_ = 0;
    return ok;
}
