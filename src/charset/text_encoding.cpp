#include "charset/text_encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "charset/charset.h"
#include "charset/cp932_table.h"

namespace {

// Characters East Asian terminals draw in two cells (Unicode's East Asian Width W and F), for
// the mark of one that CP932 lacks. Sorted.
struct Range {
    char32_t first;
    char32_t last;
};
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F202}, {0x1F210, 0x1F23B},
    {0x1F240, 0x1F248}, {0x1F250, 0x1F251}, {0x1F260, 0x1F265}, {0x1F300, 0x1F320},
    {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA},
    {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E},
    {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E},
    {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4},
    {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
    {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC},
    {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945},
    {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

bool is_wide(char32_t c) {
    auto it = std::upper_bound(std::begin(kWide), std::end(kWide), c,
                               [](char32_t value, const Range& r) { return value < r.first; });
    return it != std::begin(kWide) && c <= std::prev(it)->last;
}

// From a BMP code point to its CP932 code (a single byte below 100h), 0 for none: the codes
// CP932 writes, as a table built once, so that a 100 MB file converts without a call into
// iconv. ASCII stands for itself only: the yen sign and the overline that iconv writes as 5Ch
// and 7Eh would turn into a backslash and a tilde, and could change the kind of a line.
class ReverseTable {
  public:
    ReverseTable() {
        for (int c = 0; c < 0x80; ++c) codes_[c] = static_cast<std::uint16_t>(c);
        for (const cp932::Mapping& mapping : cp932::kMappings)
            if (mapping.code >= 0x80) codes_[mapping.unicode] = mapping.code;
    }
    std::uint16_t operator[](char32_t c) const { return c < 0x10000 ? codes_[c] : 0; }

  private:
    std::array<std::uint16_t, 0x10000> codes_{};
};

const ReverseTable& reverse_table() {
    static const ReverseTable table;
    return table;
}

// What may never reach the terminal although it is a character: C1 controls, the bidirectional
// embeddings, overrides and isolates, and the zero-width and other format characters.
bool is_hidden_control(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0xAD || c == 0x061C || c == 0x180E ||
           (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

// The Shift-JIS form of one code point: its bytes into `out`, their count.
int form_of(char32_t c, char* out) {
    const std::uint16_t code = is_hidden_control(c) ? 0 : reverse_table()[c];
    if (code == 0) {
        if (is_wide(c)) {
            // NOLINTNEXTLINE(bugprone-not-null-terminated-result): bytes, counted
            std::memcpy(out, kWideMark, 2);
            return 2;
        }
        out[0] = kNarrowMark;
        return 1;
    }
    if (code < 0x100) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    out[0] = static_cast<char>(code >> 8);
    out[1] = static_cast<char>(code & 0xFF);
    return 2;
}

// The vector check counts lead bytes up to here: enough for any number of stray bytes allowed,
// after the few that a stray byte can take back off.
constexpr int kCountedEnough =
    EncodingDetector::kMaxStrayBytes * EncodingDetector::kCharactersPerStrayByte + 8;

// A lead in the last three bytes of a block: the next block must continue it.
constexpr unsigned char kLastLeads[32] = {
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,      255,      255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0xF0 - 1, 0xE0 - 1, 0xC0 - 1};

bool is_ascii_word(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

}  // namespace

#if defined(__x86_64__)

// The check of simdjson's and simdutf's UTF-8 validation (Keiser and Lemire, "Validating UTF-8
// in less than one instruction per byte"): three table look-ups by nibble flag every error a
// pair of bytes can show, and the bytes two and three behind a lead say where continuation
// bytes must stand.
namespace {

constexpr unsigned char kTooShort = 1 << 0;  // a lead without its continuation bytes
constexpr unsigned char kTooLong = 1 << 1;   // ASCII, then a continuation byte
constexpr unsigned char kOverlong3 = 1 << 2;
constexpr unsigned char kTooLarge = 1 << 3;
constexpr unsigned char kSurrogate = 1 << 4;
constexpr unsigned char kOverlong2 = 1 << 5;
constexpr unsigned char kTooLarge1000 = 1 << 6;
constexpr unsigned char kOverlong4 = 1 << 6;
constexpr unsigned char kTwoContinuations = 1 << 7;
constexpr unsigned char kCarry = kTooShort | kTooLong | kTwoContinuations;

constexpr unsigned char kByte1High[16] = {kTooLong,
                                          kTooLong,
                                          kTooLong,
                                          kTooLong,
                                          kTooLong,
                                          kTooLong,
                                          kTooLong,
                                          kTooLong,
                                          kTwoContinuations,
                                          kTwoContinuations,
                                          kTwoContinuations,
                                          kTwoContinuations,
                                          kTooShort | kOverlong2,
                                          kTooShort,
                                          kTooShort | kOverlong3 | kSurrogate,
                                          kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
constexpr unsigned char kByte1Low[16] = {kCarry | kOverlong3 | kOverlong2 | kOverlong4,
                                         kCarry | kOverlong2,
                                         kCarry,
                                         kCarry,
                                         kCarry | kTooLarge,
                                         kCarry | kTooLarge | kTooLarge1000,
                                         kCarry | kTooLarge | kTooLarge1000,
                                         kCarry | kTooLarge | kTooLarge1000,
                                         kCarry | kTooLarge | kTooLarge1000,
                                         kCarry | kTooLarge | kTooLarge1000,
                                         kCarry | kTooLarge | kTooLarge1000,
                                         kCarry | kTooLarge | kTooLarge1000,
                                         kCarry | kTooLarge | kTooLarge1000,
                                         kCarry | kTooLarge | kTooLarge1000 | kSurrogate,
                                         kCarry | kTooLarge | kTooLarge1000,
                                         kCarry | kTooLarge | kTooLarge1000};
constexpr unsigned char kByte2High[16] = {
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge1000 | kOverlong4,
    kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge,
    kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort};
__attribute__((target("avx2"))) __m256i look_up(__m256i nibbles, const unsigned char* table) {
    const __m256i entries =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
    return _mm256_shuffle_epi8(entries, nibbles);
}

__attribute__((target("avx2"))) __m256i high_nibbles(__m256i bytes) {
    return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}

// The bytes of `input` moved on by N, the last ones of `previous` in front.
template <int N>
__attribute__((target("avx2"))) __m256i behind(__m256i input, __m256i previous) {
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - N);
}

// The errors of one block behind `previous`; `incomplete` (where the block before needs more)
// becomes this block's.
__attribute__((target("avx2"), always_inline)) inline __m256i block_errors(__m256i input,
                                                                           __m256i previous,
                                                                           __m256i& incomplete,
                                                                           __m256i last_leads) {
    if (_mm256_movemask_epi8(input) == 0) return incomplete;
    const __m256i previous1 = behind<1>(input, previous);
    const __m256i special = _mm256_and_si256(
        _mm256_and_si256(look_up(high_nibbles(previous1), kByte1High),
                         look_up(_mm256_and_si256(previous1, _mm256_set1_epi8(0x0F)), kByte1Low)),
        look_up(high_nibbles(input), kByte2High));
    const __m256i third = _mm256_subs_epu8(behind<2>(input, previous),
                                           _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(behind<3>(input, previous),
                                            _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m256i continuation =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
    incomplete = _mm256_subs_epu8(input, last_leads);
    return _mm256_xor_si256(continuation, special);
}

__attribute__((target("avx2"), always_inline)) inline __m256i load_block(const unsigned char* bytes,
                                                                         std::size_t k) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * k));
}

// The lead bytes of a block: signed, C0h-FFh are the negative bytes above BFh.
__attribute__((target("avx2"), always_inline)) inline int lead_bytes(__m256i input) {
    const __m256i above = _mm256_cmpgt_epi8(input, _mm256_set1_epi8(static_cast<char>(0xBF)));
    return __builtin_popcount(
        static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(above, input))));
}

__attribute__((target("avx2"), always_inline)) inline int lead_bytes_of(const unsigned char* bytes,
                                                                        std::size_t from,
                                                                        std::size_t count) {
    int leads = 0;
    for (std::size_t n = from; n < from + count; ++n) leads += lead_bytes(load_block(bytes, n));
    return leads;
}

// Checks whole blocks of 32 bytes up to the first that holds an error; that one's index, or
// `blocks` when none does. `previous` is then the block in front of it. The errors of eight
// blocks are tested at once; only where there is one, block by block again.
__attribute__((target("avx2"))) std::size_t check_blocks(const unsigned char* bytes,
                                                         std::size_t blocks,
                                                         EncodingDetector::Vector& state) {
    constexpr std::size_t kGroup = 8;
    __m256i previous = _mm256_load_si256(reinterpret_cast<const __m256i*>(state.previous));
    __m256i incomplete = _mm256_load_si256(reinterpret_cast<const __m256i*>(state.incomplete));
    const __m256i last_leads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLastLeads));
    int characters = state.characters;
    std::size_t k = 0;
    while (k < blocks) {
        const std::size_t group = std::min(kGroup, blocks - k);
        const __m256i group_previous = previous;
        const __m256i group_incomplete = incomplete;
        __m256i errors = _mm256_setzero_si256();
        for (std::size_t n = 0; n < group; ++n) {
            const __m256i input = load_block(bytes, k + n);
            errors = _mm256_or_si256(errors, block_errors(input, previous, incomplete, last_leads));
            previous = input;
        }
        if (_mm256_testz_si256(errors, errors)) {
            if (characters < kCountedEnough) characters += lead_bytes_of(bytes, k, group);
            k += group;
            continue;
        }
        previous = group_previous;
        incomplete = group_incomplete;
        for (;; ++k) {
            const __m256i input = load_block(bytes, k);
            const __m256i error = block_errors(input, previous, incomplete, last_leads);
            if (!_mm256_testz_si256(error, error)) break;
            characters += lead_bytes(input);
            previous = input;
        }
        break;
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(state.previous), previous);
    _mm256_store_si256(reinterpret_cast<__m256i*>(state.incomplete), incomplete);
    state.characters = characters;
    return k;
}

bool has_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

}  // namespace

#else

namespace {

std::size_t check_blocks(const unsigned char*, std::size_t blocks, EncodingDetector::Vector&) {
    return blocks;
}
bool has_avx2() {
    return false;
}

}  // namespace

#endif

namespace {

using Scalar = EncodingDetector::Scalar;

// A byte that begins a character of two, three or four bytes: the state waiting for the rest.
// The character counts from its first byte on, and is taken back if it turns out to be none.
[[gnu::always_inline]] inline bool begin_character(Scalar& s, unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) {
        s.needed = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        s.needed = 2;
        if (b == 0xE0) s.low = 0xA0;   // overlong
        if (b == 0xED) s.high = 0x9F;  // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        s.needed = 3;
        if (b == 0xF0) s.low = 0x90;   // overlong
        if (b == 0xF4) s.high = 0x8F;  // above U+10FFFF
    } else {
        return false;
    }
    s.length = s.needed + 1;
    ++s.characters;
    return true;
}

// A character that turns out to be none: its bytes so far are stray.
[[gnu::always_inline]] inline void drop_open(Scalar& s) {
    s.stray += s.length - s.needed;
    --s.characters;
    s.needed = 0;
    s.low = 0x80;
    s.high = 0xBF;
}

// The bytes through the byte-by-byte check; stops once too many are stray. The state is worked
// on in a copy the compiler can keep in registers.
void check_bytes(Scalar& state, const unsigned char* p, const unsigned char* end) {
    constexpr int kMax = EncodingDetector::kMaxStrayBytes;
    Scalar s = state;
    while (p < end) {
        if (s.needed == 0) {
            while (end - p >= 8 && is_ascii_word(p)) p += 8;
            if (p == end) break;
            const unsigned char b = *p++;
            if (b < 0x80 || begin_character(s, b)) continue;
            if (++s.stray > kMax) break;
            continue;
        }
        const unsigned char b = *p;
        if (b < s.low || b > s.high) {
            drop_open(s);  // the byte is looked at again as the start of a character
            if (s.stray > kMax) break;
            continue;
        }
        ++p;
        s.low = 0x80;
        s.high = 0xBF;
        --s.needed;
    }
    state = s;
}

// Where the byte-by-byte check takes up behind a block that the vector check found valid, or
// that it went through itself: a character begun in its last three bytes (counted already, as
// the vector check counts lead bytes).
Scalar behind_block(const unsigned char (&previous)[32], const Scalar& totals) {
    Scalar s;
    s.stray = totals.stray;
    s.characters = totals.characters;
    for (int j = 1; j <= 3; ++j) {
        const unsigned char b = previous[32 - j];
        if (b < 0x80) break;
        if (b < 0xC0) continue;
        Scalar begun;
        if (!begin_character(begun, b)) {
            // A last byte that begins no character is checked with the byte behind it, which
            // the vector check has not seen yet: it counted it as a lead, and it is stray.
            if (j == 1) {
                ++s.stray;
                --s.characters;
            }
            break;
        }
        if (begun.needed < j) break;
        // The byte behind the lead must continue it; any further one was checked as such.
        if (j >= 2 && (previous[33 - j] < begun.low || previous[33 - j] > begun.high)) break;
        s.length = begun.length;
        s.needed = begun.length - j;
        if (j == 1) {
            s.low = begun.low;
            s.high = begun.high;
        }
        break;
    }
    return s;
}

bool failed_state(const Scalar& s) {
    return s.stray > EncodingDetector::kMaxStrayBytes;
}

// The totals at the end of the text: a character cut there is stray too.
Scalar at_end(Scalar s) {
    if (s.needed > 0) drop_open(s);
    return s;
}

}  // namespace

EncodingDetector::EncodingDetector(bool vector) : vector_(vector && has_avx2()) {}

bool EncodingDetector::feed(std::string_view bytes) {
    if (bom_ || failed()) return false;
    // The bytes of a BOM are valid UTF-8 too: they are checked as such until the BOM is whole.
    for (std::size_t k = 0; bom_possible_ && bom_matched_ < kUtf8Bom.size() && k < bytes.size();
         ++k) {
        if (bytes[k] != kUtf8Bom[bom_matched_]) {
            bom_possible_ = false;
        } else if (++bom_matched_ == kUtf8Bom.size()) {
            bom_ = true;
            return false;
        }
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (!vector_) {
        check_bytes(scalar_, p, p + bytes.size());
        return !failed();
    }
    std::size_t left = bytes.size();
    if (pending_length_ > 0) {
        const std::size_t taken = std::min(left, sizeof pending_ - pending_length_);
        std::memcpy(pending_ + pending_length_, p, taken);
        pending_length_ += taken;
        p += taken;
        left -= taken;
        if (pending_length_ < sizeof pending_) return true;
        feed_vector(pending_, 1);
        pending_length_ = 0;
    }
    feed_vector(p, left / 32);
    pending_length_ = left % 32;
    std::memcpy(pending_, p + left - pending_length_, pending_length_);
    return !failed();
}

// A block in which the vector check finds an error goes byte by byte, counting; the vector
// check goes on behind it.
void EncodingDetector::feed_vector(const unsigned char* p, std::size_t blocks) {
    while (blocks > 0 && !failed()) {
        const std::size_t valid = check_blocks(p, blocks, state_);
        if (valid == blocks) return;
        p += 32 * valid;
        Scalar s = behind_block(state_.previous, scalar_);
        check_bytes(s, p, p + 32);
        // The block's last byte as the vector check leaves it, for behind_block.
        Scalar last;
        if (!failed_state(s) && p[31] >= 0xC0 && !begin_character(last, p[31])) {
            --s.stray;
            ++s.characters;
        }
        scalar_.stray = s.stray;
        scalar_.characters = s.characters;
        std::memcpy(state_.previous, p, 32);
        for (int k = 0; k < 32; ++k) state_.incomplete[k] = p[k] > kLastLeads[k] ? 1 : 0;
        p += 32;
        blocks -= valid + 1;
    }
}

// The totals over every byte fed, the bytes short of a block among them.
EncodingDetector::Scalar EncodingDetector::totals() const {
    if (!vector_) return at_end(scalar_);
    Scalar s = behind_block(state_.previous, scalar_);
    check_bytes(s, pending_, pending_ + pending_length_);
    s = at_end(s);
    s.characters += state_.characters;
    return s;
}

bool EncodingDetector::valid() const {
    return totals().stray == 0;
}

TextEncoding EncodingDetector::result() const {
    if (bom_) return TextEncoding::utf8;
    const Scalar s = totals();
    return s.characters > 0 && s.stray <= kMaxStrayBytes &&
                   s.characters >= kCharactersPerStrayByte * s.stray
               ? TextEncoding::utf8
               : TextEncoding::shift_jis;
}

int utf8_character(std::string_view in, char32_t& code_point) {
    const auto lead = static_cast<unsigned char>(in[0]);
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return -1;
    }
    for (int k = 1; k < length; ++k) {
        if (static_cast<std::size_t>(k) == in.size()) return 0;
        const auto b = static_cast<unsigned char>(in[k]);
        if (b < low || b > high) return -k;
        low = 0x80;
        high = 0xBF;
        code_point = code_point << 6 | (b & 0x3F);
    }
    return length;
}

int shift_jis_form(std::string_view text, char* out, int room, int& used) {
    const auto* start = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = start;
    const auto* end = p + text.size();
    int written = 0;
    while (p < end && written < room) {
        if (*p < 0x80) {
            if (out) out[written] = static_cast<char>(*p);
            ++written;
            ++p;
            continue;
        }
        char32_t c = 0;
        int length = utf8_character(
            std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)),
            c);
        char form[2] = {kNarrowMark, 0};
        const int form_length = length > 0 ? form_of(c, form) : 1;
        if (written + form_length > room) break;
        if (out) std::memcpy(out + written, form, form_length);
        written += form_length;
        p += length > 0 ? length : 1;
    }
    used = static_cast<int>(p - start);
    return written;
}

bool shift_jis_to_utf8(std::string_view text, std::string& out) {
    bool whole = true;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto b = static_cast<unsigned char>(text[k]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            continue;
        }
        if (b >= 0xA1 && b <= 0xDF) {
            append_utf8(out, 0xFF61 + (b - 0xA1));
            continue;
        }
        const int row = cp932::lead_index(b);
        const int column =
            k + 1 < text.size() ? cp932::trail_index(static_cast<unsigned char>(text[k + 1])) : -1;
        const char16_t c = row >= 0 && column >= 0 ? cp932::kToUnicode[row][column] : 0;
        if (c != 0) {
            append_utf8(out, c);
            ++k;
        } else {
            out += kNarrowMark;
            whole = false;
        }
    }
    return whole;
}

std::string shift_jis_form(std::string_view text) {
    // A form is never longer than its UTF-8 text.
    std::string form(text.size(), '\0');
    int used = 0;
    form.resize(static_cast<std::size_t>(
        shift_jis_form(text, form.data(), static_cast<int>(form.size()), used)));
    return form;
}

bool holds_only_shift_jis(std::string_view text) {
    std::string back;
    return shift_jis_to_utf8(shift_jis_form(text), back) && back == text;
}
