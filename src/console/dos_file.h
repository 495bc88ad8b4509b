// DOS text files: reading drops every CR and ends at the byte 1Ah, a position is the raw byte
// offset in the file; raw access, identity and locks for the rewrite that keeps every byte.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

class EncodingDetector;

#include "console/content_hash.h"
#include "host/descriptor.h"

// The byte that ends a DOS text file for a reader.
inline constexpr char kEndOfText = 0x1A;

// What tells one content of a file from another without reading it: the file itself, its size
// and its time of change. A change in place or a replacement by a rename shows in one of them
// (a change of mode or owner does not: the content stays).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modified_ns = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` names now (symbolic links followed); false when none.
bool identity_of(const char* path, FileIdentity& identity);

class TextFile {
  public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();

    // "rt" reads, "wt" creates or empties. False, errno set, when the file cannot be opened (also,
    // for reading, anything but a regular file, and a file too large for 32-bit positions, which
    // could not be rewritten without loss).
    bool open(const char* path, const char* mode);
    // Creates a new file `name` in the directory open as `directory` (AT_FDCWD: the current one)
    // that must not exist yet, not even as a symbolic link, for writing, with the permission bits
    // given (rwx for user, group and others; the umask does not narrow them, set-id bits are
    // dropped).
    bool create_new(int directory, const char* name, unsigned permissions);
    // Opens the file `name` in `directory` for writing over it from its start, without emptying
    // it first; a symbolic link is not followed.
    bool open_over(int directory, const char* name);
    // What was written, read again from its start: the file becomes one open for reading.
    bool read_written();
    bool is_open() const { return fd_.is_open(); }
    int descriptor() const { return fd_.get(); }
    // The file's identity when it was opened, and as it is now (false when it cannot be had).
    const FileIdentity& opened_identity() const { return identity_; }
    bool identity_now(FileIdentity& identity) const;
    // The errno of the first failed read or write, 0 when none failed.
    int error() const { return error_; }

    // An advisory lock on the whole file, waiting up to `wait_ms` while another holds one; it
    // lasts until the file is closed. False, with error() set, when it could not be had. A
    // file system that keeps no such locks counts as locked: nothing else could lock it there.
    bool lock_exclusive(int wait_ms);

    // fgets: at most size - 1 bytes, up to and with the line end; nullptr at the end (or 1Ah).
    // A read error counts as the end of the file.
    char* gets(char* buffer, int size);
    // The bytes the last gets gave, NUL bytes of the file among them.
    int gets_length() const { return gets_length_; }
    // The bytes at hand from the read position up to the byte 1Ah, as the file holds them (CR
    // bytes too; more are read when none are): lines looked at where they lie, skip() then
    // passing over those taken without a copy. Empty at the end; valid until the next read.
    std::string_view text_ahead();
    // The next bytes as the file holds them (CR bytes too) up to the byte 1Ah, taken from the
    // buffer: valid until the next read, empty at the end.
    std::string_view next_block();
    // Every byte of the text from here on, CR bytes too, goes once to `detector` as the file
    // holds it, as soon as it is in the buffer, however often it is read again (nullptr: none).
    void watch(EncodingDetector* detector);
    // The raw byte offset at which the next read starts (while writing: the bytes written).
    std::int32_t getpos() const { return static_cast<std::int32_t>(position_); }
    // Moves the next read to a raw byte offset taken from getpos. False when not reading.
    bool setpos(std::int32_t position);
    bool rewind() { return setpos(0); }

    // Raw reading: the unread bytes at hand from the read position on (more are read when none
    // are), the 1Ah byte and what follows it included; empty at the end or on a read error.
    std::string_view peek();
    // Moves the read position over `length` bytes of those peek gave.
    void skip(std::size_t length);
    // Text of the line goes on from the read position, more than its line end: the last read
    // took a piece of a longer line.
    bool line_goes_on();
    // Reads on to the end of the file, so that the content hash covers all of it.
    bool read_to_end();
    // The hash of the file's bytes from offset 0 up to the furthest byte read, and their count;
    // false when bytes were skipped by a jump forward or a read failed.
    bool content_hash(std::uint64_t& hash, std::int64_t& length) const;
    // Writes the bytes [from, to) of this file, read again where they are not at hand, to `out`.
    bool copy_range(std::int64_t from, std::int64_t to, TextFile& out);

    // Raw writing: the bytes as they are. False once any write has failed.
    bool write(const char* bytes, std::size_t length);
    // Writes buffered data and forces it to the disk. False on any error so far.
    bool sync();
    // Ends the file after the bytes written, so that a file written over keeps nothing of its
    // old end. False on any error so far.
    bool end_here();
    // False when a write or the close failed. A file not open closes successfully.
    bool close();

  private:
    void adopt(Descriptor fd, bool writing);
    bool fill();
    bool flush();
    void watched();
    void fail(int error);

    Descriptor fd_;
    bool writing_ = false;
    FileIdentity identity_;
    int error_ = 0;
    ContentHash hash_;
    std::int64_t hashed_ = 0;  // bytes [0, hashed_) went into hash_
    bool hash_gap_ = false;
    std::int64_t position_ = 0;  // reading never goes past INT32_MAX
    bool at_end_ = false;
    bool failed_ = false;
    // Reading: bytes [begin_, end_) of buffer_ are the file from offset position_ on.
    // Writing: the first end_ bytes are waiting to be written.
    std::unique_ptr<char[]> buffer_;
    int begin_ = 0;
    int end_ = 0;
    int text_end_ = 0;  // reading: the buffer's first byte 1Ah, or end_
    int gets_length_ = 0;
    EncodingDetector* detector_ = nullptr;
    std::int64_t watched_to_ = 0;  // the bytes before it have gone to detector_
};
