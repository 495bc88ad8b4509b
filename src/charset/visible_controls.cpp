/*
 * Turns control characters in lines and names into printable text, and quotes words for a shell.
 * Both with_visible_controls and quoted_name walk their input through next_character, which gives
 * a length and a control flag, and then escape or copy that many bytes. The first writes hex
 * escapes; the second goes over the name twice, to look for a control and then to quote. No state
 * is kept between calls.
 */
#include "charset/visible_controls.h"

#include <cstdio>

#include "charset/charset.h"

namespace {

bool is_c0_or_del(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

bool is_c1(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F;
}

bool is_shift_jis_pair(unsigned char lead, unsigned char trail) {
    return is_shift_jis_lead(lead) && is_shift_jis_trail(trail);
}

void put_escaped(std::string& out, std::string_view bytes) {
    for (unsigned char byte : bytes) {
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        out += escaped;
    }
}

// The length of the character at the start of `rest`, and whether it is a control.
std::size_t next_character(std::string_view rest, TextEncoding encoding, bool& control) {
    // `rest` must not be empty. The length returned is at least 1, so the callers' loops always
    // move on.
    const auto first = static_cast<unsigned char>(rest[0]);
    control = is_c0_or_del(first);
    if (first < 0x80) return 1;
    if (encoding == TextEncoding::shift_jis) {
        // The pair is tested before C1, because 80h-9Fh can be lead bytes: 81h ACh is one
        // character, while 81h at the end of the line is a control.
        if (rest.size() >= 2 && is_shift_jis_pair(first, static_cast<unsigned char>(rest[1])))
            return 2;
        control = is_c1(first);
        return 1;
    }
    char32_t code_point = 0;
    const int length = utf8_character(rest, code_point);
    if (length > 0) {
        control = code_point >= 0x80 && code_point <= 0x9F;
        return static_cast<std::size_t>(length);
    }
    // Cut and invalid sequences both come here and give up one byte, so the next call starts at
    // the byte after it.
    control = is_c1(first);
    return 1;
}

}  // namespace

std::string with_visible_controls(std::string_view line, TextEncoding encoding) {
    std::string out;
    out.reserve(line.size());
    while (!line.empty()) {
        bool control = false;
        const std::size_t length = next_character(line, encoding, control);
        // A UTF-8 C1 character is escaped byte by byte: C2h 9Bh becomes \xc2\x9b.
        if (control && line[0] != '\n')
            put_escaped(out, line.substr(0, length));
        else
            out += line.substr(0, length);
        line.remove_prefix(length);
    }
    return out;
}

namespace {

constexpr std::string_view kQuoteInQuotes = "'\\''";

// The escapes a shell's $'...' knows by letter; any other byte goes in octal.
void put_shell_escape(std::string& out, unsigned char byte) {
    static constexpr std::string_view kLetters = "abtnvfr";
    if (byte >= '\a' && byte <= '\r') {
        out += '\\';
        // The letters follow the byte order from 07h: a tab, 09h, takes index 2, 't'.
        out += kLetters[byte - '\a'];
        return;
    }
    char octal[5];
    std::snprintf(octal, sizeof octal, "\\%03o", byte);
    out += octal;
}

}  // namespace

std::string quoted_name(std::string_view name) {
    bool any_control = false;
    for (std::string_view rest = name; !rest.empty();) {
        bool control = false;
        rest.remove_prefix(next_character(rest, TextEncoding::utf8, control));
        any_control = any_control || control;
    }
    if (!any_control) return std::string(name);
    std::string out;
    bool in_escapes = false;
    bool in_text = false;
    while (!name.empty()) {
        bool control = false;
        const std::size_t length = next_character(name, TextEncoding::utf8, control);
        // The second test opens the first quote, when neither kind is open yet. An 'a', an ESC and
        // a 'b' give 'a'$'\033''b'.
        if (control != in_escapes || !(in_text || in_escapes)) {
            if (in_text || in_escapes) out += '\'';
            out += control ? "$'" : "'";
            in_escapes = control;
            in_text = !control;
        }
        for (unsigned char byte : name.substr(0, length)) {
            if (control)
                put_shell_escape(out, byte);
            else if (byte == '\'')
                out += kQuoteInQuotes;
            else
                out += static_cast<char>(byte);
        }
        name.remove_prefix(length);
    }
    out += '\'';
    return out;
}

// An empty word gives '', which a shell still takes as an argument.
std::string shell_word(std::string_view word) {
    std::string out = "'";
    for (char byte : word) {
        if (byte == '\'')
            out += kQuoteInQuotes;
        else
            out += byte;
    }
    return out + "'";
}
