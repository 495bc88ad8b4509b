// DOS text files: reading drops every CR and ends at the byte 1Ah, writing puts CR LF for each
// line end, and a position is the raw byte offset in the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

class EncodingDetector;

class TextFile {
  public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();

    // "rt" reads, "wt" creates or empties. False when the file cannot be opened (also, for
    // reading, anything but a regular file, and a file too large for 32-bit positions, which
    // could not be rewritten without loss).
    bool open(const char* path, const char* mode);
    // Creates a new file that must not exist yet, for writing, with the permission bits given
    // (rwx for user, group and others; the umask does not narrow them, set-id bits are dropped).
    bool create_new(const char* path, unsigned permissions);
    bool is_open() const { return fd_ >= 0; }

    // fgets: at most size - 1 bytes, up to and with the line end; nullptr at the end (or 1Ah).
    // A read error counts as the end of the file.
    char* gets(char* buffer, int size);
    // The bytes the last gets gave, NUL bytes of the file among them.
    int gets_length() const { return gets_length_; }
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

    // fputs: every "\n" goes out as CR LF. False once any write has failed.
    bool puts(const char* text);
    // Writes buffered data and forces it to the disk. False on any error so far.
    bool sync();
    // False when a write or the close failed. A file not open closes successfully.
    bool close();

  private:
    void adopt(int fd, bool writing);
    bool fill();
    bool flush();
    void watched();

    int fd_ = -1;
    bool writing_ = false;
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
