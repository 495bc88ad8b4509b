// DOS text files: reading drops every CR and ends at the byte 1Ah, writing puts CR LF for each
// line end, and a position is the raw byte offset in the file.
#pragma once

#include <cstdint>
#include <cstdio>

class TextFile {
  public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();

    // "rt" reads, "wt" creates or empties. False when the file cannot be opened.
    bool open(const char* path, const char* mode);
    // Creates a new file that must not exist yet, with the permission bits given, for writing.
    bool create_new(const char* path, unsigned permissions);
    bool is_open() const { return file_ != nullptr; }

    // fgets: at most size - 1 bytes, up to and with the line end; nullptr at the end (or 1Ah).
    char* gets(char* buffer, int size);
    // The raw byte offset at which the next read starts.
    std::int32_t getpos() const { return position_; }
    bool setpos(std::int32_t position);

    // fputs: every "\n" goes out as CR LF. False once any write has failed.
    bool puts(const char* text);
    // Writes buffered data and forces it to the disk. False on any error so far.
    bool sync();
    // False when a write or the close failed.
    bool close();

  private:
    int next_byte();

    std::FILE* file_ = nullptr;
    std::int32_t position_ = 0;
    bool at_end_ = false;
    bool failed_ = false;
};
