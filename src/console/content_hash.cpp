#include "console/content_hash.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87u;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Fu;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9u;

std::uint64_t rotate(std::uint64_t value, int bits) {
    // bits must stay within 1..63: at 0 or 64 one of the shifts would be by the full width, which
    // is undefined.
    return (value << bits) | (value >> (64 - bits));
}

std::uint64_t word_at(const unsigned char* bytes) {
    std::uint64_t word;
    // memcpy allows an unaligned address. The word takes the machine's byte order, so digests
    // compare only between machines that share it.
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Sixteen bytes into a lane with one wide multiplication, its two halves folded together.
std::uint64_t round(std::uint64_t lane, std::uint64_t low, std::uint64_t high) {
    const unsigned __int128 product =
        static_cast<unsigned __int128>(lane ^ low ^ kPrime1) * (high ^ kPrime2);
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

std::uint64_t mix(std::uint64_t value) {
    value ^= value >> 33;
    value *= kPrime2;
    value ^= value >> 29;
    value *= kPrime3;
    return value ^ (value >> 32);
}

}  // namespace

void ContentHash::add_block(const unsigned char* block) {
    for (std::size_t lane = 0; lane < 4; ++lane)
        lanes_[lane] =
            round(lanes_[lane], word_at(block + 16 * lane), word_at(block + 16 * lane + 8));
}

void ContentHash::add(const char* bytes, std::size_t length) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    total_ += length;
    // Between calls pending_length_ stays below 64. After 100 bytes it is 36; adding 30 more takes
    // 28 to complete the block and leaves 2 pending.
    if (pending_length_ > 0) {
        const std::size_t taken = std::min(length, kBlock - pending_length_);
        std::memcpy(pending_ + pending_length_, data, taken);
        pending_length_ += taken;
        data += taken;
        length -= taken;
        if (pending_length_ < kBlock) return;
        add_block(pending_);
        pending_length_ = 0;
    }
    for (; length >= kBlock; data += kBlock, length -= kBlock) add_block(data);
    std::memcpy(pending_, data, length);
    pending_length_ = length;
}

std::uint64_t ContentHash::digest() const {
    std::uint64_t value = rotate(lanes_[0], 1) + rotate(lanes_[1], 7) + rotate(lanes_[2], 12) +
                          rotate(lanes_[3], 18) + total_;
    for (std::size_t k = 0; k < pending_length_; ++k)
        value = rotate(value ^ (pending_[k] * kPrime3), 11) * kPrime1;
    return mix(value);
}

std::uint64_t content_hash(const char* bytes, std::size_t length) {
    ContentHash hash;
    hash.add(bytes, length);
    return hash.digest();
}
