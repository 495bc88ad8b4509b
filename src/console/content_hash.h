// A fast 64-bit fingerprint of a file's bytes, built piece by piece as they are read.
#pragma once

#include <cstddef>
#include <cstdint>

// Not a cryptographic hash: it tells content a program changed from the content loaded, which
// nobody tries to forge, at about the speed of reading memory.
class ContentHash {
  public:
    void add(const char* bytes, std::size_t length);
    std::uint64_t digest() const;

  private:
    static constexpr std::size_t kBlock = 64;  // four lanes of sixteen bytes
    void add_block(const unsigned char* block);

    std::uint64_t lanes_[4] = {0x9E3779B185EBCA87u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u,
                               0x85EBCA77C2B2AE63u};
    unsigned char pending_[kBlock] = {};
    std::size_t pending_length_ = 0;
    std::uint64_t total_ = 0;
};

// The fingerprint of one piece of text.
std::uint64_t content_hash(const char* bytes, std::size_t length);
