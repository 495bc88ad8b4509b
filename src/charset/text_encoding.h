// UTF-8 data files beside Shift-JIS ones: telling them apart, and a UTF-8 text in its Shift-JIS
// form (what the menu measures, cuts and shows) and back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class TextEncoding { shift_jis, utf8 };

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The most UTF-8 bytes one byte of a text's Shift-JIS form stands for: a character of four
// bytes can be one narrow mark.
inline constexpr int kUtf8Growth = 4;

// The marks for characters that Shift-JIS cannot hold, and for those that must never reach the
// terminal (C1 controls, bidirectional and format characters). They are the Shift-JIS
// characters the screen shows for them, "〓" (81h ACh) in two cells and "?" in one, so the
// screen needs no code of its own and a Shift-JIS file shows as it always has. A mark never
// goes back into a file: the output and every rewrite take the file's own bytes, and the field
// editor refuses a line that holds one.
inline constexpr char kWideMark[] = "\x81\xAC";
inline constexpr char kNarrowMark = '?';

// Tells a file's encoding from its bytes, given in blocks: a BOM, or a mostly UTF-8 text, is
// UTF-8; anything else Shift-JIS. Mostly UTF-8: one valid non-ASCII character at least (no
// overlong form, no surrogate, nothing above U+10FFFF), and at most kMaxStrayBytes bytes that
// are part of no such character, with kCharactersPerStrayByte valid non-ASCII characters for
// each (a Latin-1 letter in a comment of a Japanese UTF-8 menu; a Shift-JIS text has a stray
// byte in nearly every character). Where the processor has AVX2 the bytes are checked 32 at a
// time, so that a 100 MB file costs little more than reading it.
class EncodingDetector {
  public:
    static constexpr int kMaxStrayBytes = 3;
    static constexpr int kCharactersPerStrayByte = 4;

    // `vector` false: byte by byte, as on a processor without AVX2.
    explicit EncodingDetector(bool vector = true);

    // False once the answer is known: no more bytes are needed.
    bool feed(std::string_view bytes);
    // The answer, once every byte has been fed (or feed returned false).
    TextEncoding result() const;
    bool has_bom() const { return bom_; }
    // True when every byte fed is UTF-8 and no character is cut at the end (ASCII alone too).
    bool valid() const;
    // True once more stray bytes were seen than a UTF-8 file may have (behind no BOM). With
    // blocks of 32 bytes it may come only with the block that completes the 32.
    bool failed() const { return scalar_.stray > kMaxStrayBytes; }

    // The state of the vector check, carried from one block of 32 bytes to the next.
    struct Vector {
        alignas(32) unsigned char previous[32] = {};
        alignas(32) unsigned char incomplete[32] = {};  // where the last block's end needs more
        int characters = 0;  // the lead bytes of blocks found valid, counted up to a bound
    };
    // The byte-by-byte check, which also counts: where the vector check found an error, and
    // for the bytes short of a block.
    struct Scalar {
        int needed = 0;            // continuation bytes still due
        unsigned char low = 0x80;  // the range of the next one
        unsigned char high = 0xBF;
        int length = 0;  // of the character begun
        int stray = 0;
        int characters = 0;
    };

  private:
    void feed_vector(const unsigned char* p, std::size_t blocks);
    Scalar totals() const;

    bool vector_;
    std::size_t bom_matched_ = 0;  // the file's first bytes that match the BOM
    bool bom_possible_ = true;
    bool bom_ = false;
    Scalar scalar_;
    // 32 at a time: the bytes short of a block, and the state.
    Vector state_;
    unsigned char pending_[32] = {};
    std::size_t pending_length_ = 0;
};

// The UTF-8 character at the start of `in`: its length, with its code point in `code_point`;
// 0 when `in` ends inside a character that is valid so far; -k when the first k bytes are no
// character (a byte that begins none, or a lead byte whose k-th byte does not continue it).
int utf8_character(std::string_view in, char32_t& code_point);

// The Shift-JIS form of the UTF-8 `text`, as much of it as fits `room` bytes without cutting
// a character, into `out` (no NUL added; nullptr only measures); its length. `used` gets the bytes
// of `text` it stands for. A byte that begins no valid character is one narrow mark.
int shift_jis_form(std::string_view text, char* out, int room, int& used);

// The Shift-JIS form of all of the UTF-8 `text`.
std::string shift_jis_form(std::string_view text);

// Shift-JIS text in UTF-8, appended to `out`; false (a "?" for each) when a byte or pair is
// no CP932 character.
bool shift_jis_to_utf8(std::string_view text, std::string& out);

// True when every character of the UTF-8 `text` has a Shift-JIS form that gives it back as it
// is: text that can go through the Shift-JIS field editor and come back unchanged.
bool holds_only_shift_jis(std::string_view text);
