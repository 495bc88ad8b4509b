#include "terminal/key_decoder.h"

#include "charset/charset.h"
#include "charset/text_encoding.h"
#include "console/dos_keys.h"

namespace {

constexpr char kEsc = 0x1B;
constexpr char kCtrlC = 0x03;
// Longer than any key or mouse sequence a terminal sends; what grows past it is noise.
constexpr std::size_t kLongestSequence = 64;

// IBM scan codes, given after a 0 byte, besides those of the keys both consoles share.
enum Scan : unsigned char {
    kF1 = 0x3B,  // F1 to F10 are 3Bh to 44h
    kShiftTab = 0x0F,
};

void scan_key(TerminalInput& out, unsigned char scan) {
    out.keys += '\0';
    out.keys += static_cast<char>(scan);
}

// A plain byte from the keyboard as the DOS console gives it.
void plain_key(TerminalInput& out, unsigned char byte) {
    if (byte == 0x7F) {
        out.keys += '\b';  // the erase key; 7Fh would read as the first byte of a pair
    } else if (byte == 0) {
        scan_key(out, 0x03);  // Ctrl-@
    } else {
        out.keys += static_cast<char>(byte);
    }
}

std::vector<int> parameters(std::string_view text) {
    std::vector<int> numbers(1, 0);
    for (char c : text) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9') {
            if (numbers.back() < 100000) numbers.back() = numbers.back() * 10 + (c - '0');
        }
    }
    return numbers;
}

// Final byte of a cursor or function key in CSI or SS3 form; 0 when it names none.
unsigned char letter_scan(char final) {
    switch (final) {
        case 'A':
            return kScanUp;
        case 'B':
            return kScanDown;
        case 'C':
            return kScanRight;
        case 'D':
            return kScanLeft;
        case 'H':
            return kScanHome;
        case 'F':
            return kScanEnd;
        case 'P':
            return kF1;
        case 'Q':
            return kF1 + 1;
        case 'R':
            return kF1 + 2;
        case 'S':
            return kF1 + 3;
        default:
            return 0;
    }
}

// The number of a "CSI n ~" key; 0 when it names none.
unsigned char tilde_scan(int number) {
    switch (number) {
        case 1:
        case 7:
            return kScanHome;
        case 2:
            return kScanInsert;
        case 3:
            return kScanDelete;
        case 4:
        case 8:
            return kScanEnd;
        case 5:
            return kScanPageUp;
        case 6:
            return kScanPageDown;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return static_cast<unsigned char>(kF1 + number - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return static_cast<unsigned char>(kF1 + 5 + number - 17);
        default:  // F11 and F12 too: the DOS console has no code for them
            return 0;
    }
}

// The keypad in application mode (ESC O p ... ESC O y and the operators) gives its characters.
char keypad_character(char final) {
    if (final >= 'p' && final <= 'y') return static_cast<char>('0' + (final - 'p'));
    switch (final) {
        case 'M':
            return '\r';
        case 'j':
            return '*';
        case 'k':
            return '+';
        case 'l':
            return ',';
        case 'm':
            return '-';
        case 'n':
            return '.';
        case 'o':
            return '/';
        case 'X':
            return '=';
        default:
            return 0;
    }
}

// A typed character as CP932 bytes; what CP932 cannot hold, and C1 controls, are dropped.
void typed_character(char32_t code_point, TerminalInput& out) {
    if (code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0)) return;
    unsigned char bytes[2];
    const int count = unicode_to_cp932(code_point, bytes);
    out.keys.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
}

}  // namespace

void InputDecoder::decode(std::string_view bytes, bool timed_out, TerminalInput& out) {
    pending_.append(bytes);
    std::string_view in = pending_;
    std::size_t pos = 0;
    while (pos < in.size()) {
        const auto byte = static_cast<unsigned char>(in[pos]);
        std::string_view rest = in.substr(pos);
        std::size_t used = 1;
        if (byte == kEsc) {
            used = decode_escape(rest, out);
        } else if (byte >= 0x80) {
            used = text_charset_ ? decode_other_charset(rest, out) : decode_utf8(rest, out);
        } else if (byte == kCtrlC) {
            out.interrupt = true;
        } else {
            plain_key(out, byte);
        }
        if (used == 0) {
            if (!timed_out) break;
            // Left unfinished: a lone Esc was typed as such; the rest of a cut sequence (an
            // Alt-key among them) means nothing on its own.
            if (byte == kEsc && rest.size() == 1) {
                out.keys += kEsc;
                used = 1;
            } else {
                used = rest.size();
            }
        }
        pos += used;
    }
    pending_.erase(0, pos);
}

std::size_t InputDecoder::decode_escape(std::string_view in, TerminalInput& out) {
    if (in.size() < 2) return 0;
    if (in[1] == '[') return decode_csi(in, out);
    if (in[1] == 'O') {
        if (in.size() < 3) return 0;
        if (unsigned char scan = letter_scan(in[2])) {
            scan_key(out, scan);
        } else if (char c = keypad_character(in[2])) {
            out.keys += c;
        }
        return 3;
    }
    // Esc and a key in one go is a key pressed with Alt, which means nothing to the program:
    // both are dropped, so that a slip of the thumb does not end the menu. A second Esc, and
    // Ctrl-C, stand for themselves.
    const auto next = static_cast<unsigned char>(in[1]);
    if (next == kEsc || next == kCtrlC) {
        out.keys += kEsc;
        return 1;
    }
    if (next < 0x80) return 2;
    TerminalInput ignored;
    const std::size_t used = text_charset_ ? decode_other_charset(in.substr(1), ignored)
                                           : decode_utf8(in.substr(1), ignored);
    return used == 0 ? 0 : used + 1;
}

std::size_t InputDecoder::decode_csi(std::string_view in, TerminalInput& out) {
    if (in.size() < 3) return 0;
    if (in[2] == 'M') return decode_x10_mouse(in, out);
    if (in[2] == '[') {  // the Linux console's F1 to F5: ESC [ [ A ... ESC [ [ E
        if (in.size() < 4) return 0;
        if (in[3] >= 'A' && in[3] <= 'E')
            scan_key(out, static_cast<unsigned char>(kF1 + in[3] - 'A'));
        return 4;
    }
    std::size_t end = 2;
    while (end < in.size() && in[end] >= 0x20 && in[end] <= 0x3F) ++end;
    if (end == in.size()) return in.size() > kLongestSequence ? in.size() : 0;
    const char final = in[end];
    if (final < 0x40 || final > 0x7E) return end;  // broken off by another byte: dropped
    std::string_view body = in.substr(2, end - 2);
    std::vector<int> numbers = parameters(body);
    const std::size_t used = end + 1;
    if (!body.empty() && body[0] == '<') {
        if ((final == 'M' || final == 'm') && numbers.size() == 3)
            mouse_event(numbers[0], numbers[1], numbers[2], final == 'm', out);
        return used;
    }
    if (!body.empty() && (body[0] < '0' || body[0] > ';')) return used;  // private replies
    if (body.empty() && (final == 'I' || final == 'O')) {
        out.focus.push_back({final == 'I', out.mouse.size()});
    } else if (final == '~') {
        if (unsigned char scan = tilde_scan(numbers[0])) scan_key(out, scan);
    } else if (final == 'Z') {
        scan_key(out, kShiftTab);
    } else if (final == 'R' && numbers.size() == 2 && numbers[0] != 1) {
        // Row 1 with a modifier is F3 (ESC [ 1 ; 2 R); cursor replies are asked for lower down.
        out.cursor.push_back({numbers[0], numbers[1]});
    } else if (unsigned char scan = letter_scan(final)) {
        scan_key(out, scan);  // modifiers (ESC [ 1 ; 5 A) are not told apart
    }
    return used;
}

std::size_t InputDecoder::decode_x10_mouse(std::string_view in, TerminalInput& out) {
    if (in.size() < 6) return 0;
    const int code = static_cast<unsigned char>(in[3]) - 32;
    const int column = static_cast<unsigned char>(in[4]) - 32;
    const int row = static_cast<unsigned char>(in[5]) - 32;
    // Past column 223 the encoding has no byte left; such a report has no position.
    if (code >= 0 && column >= 1 && row >= 1) mouse_event(code, column, row, false, out);
    return 6;
}

void InputDecoder::mouse_event(int code, int column, int row, bool release, TerminalInput& out) {
    if (code < 0 || code >= 128 || column < 1 || row < 1) return;  // extra buttons 8 to 11
    last_column_ = column;
    last_row_ = row;
    const int low = code & 3;
    const int mask = low == 0 ? 1 : low == 1 ? 4 : low == 2 ? 2 : 0;
    using Kind = MouseReport::Kind;
    if (code & 64) {
        if (!release && (low == 0 || low == 1))
            out.add_mouse({low == 0 ? Kind::wheel_up : Kind::wheel_down, column, row, 0});
        return;
    }
    if (code & 32) {
        buttons_held_ |= mask;
        out.add_mouse({Kind::motion, column, row, buttons_held_});
        return;
    }
    if (mask == 0 || release) {
        // The normal encoding's release names no button: every button held is let go.
        let_go(mask == 0 ? buttons_held_ : mask, out);
        return;
    }
    buttons_held_ |= mask;
    out.add_mouse({Kind::press, column, row, mask});
}

void InputDecoder::let_go(int buttons, TerminalInput& out) {
    for (int bit : {1, 2, 4})
        if (buttons & bit)
            out.add_mouse({MouseReport::Kind::release, last_column_, last_row_, bit});
    buttons_held_ &= ~buttons;
}

void InputDecoder::release_buttons(TerminalInput& out) {
    let_go(buttons_held_, out);
}

std::size_t InputDecoder::decode_utf8(std::string_view in, TerminalInput& out) {
    char32_t code_point = 0;
    const int length = utf8_character(in, code_point);
    if (length == 0) return 0;
    // A broken character is dropped; the byte that broke it is read anew.
    if (length < 0) return static_cast<std::size_t>(-length);
    typed_character(code_point, out);
    return static_cast<std::size_t>(length);
}

std::size_t InputDecoder::decode_other_charset(std::string_view in, TerminalInput& out) {
    char32_t code_point = 0;
    const int used = first_character(text_charset_, in.substr(0, 8), code_point);
    if (used < 0) return 1;  // no character: dropped
    if (used == 0) return in.size() >= 8 ? 1 : 0;
    typed_character(code_point, out);
    return static_cast<std::size_t>(used);
}

void FocusGate::focus(bool in, std::uint64_t now_ms) {
    // A focus-in is taken as the window getting the focus even without a focus-out before it:
    // a terminal may have lost the one, or report the focus as the mode is switched on.
    if (in) {
        regained_ = true;
        regained_at_ = now_ms;
    }
    focused_ = in;
}

bool FocusGate::passes(const MouseReport& report, std::uint64_t now_ms) {
    const int buttons = report.button & 7;
    switch (report.kind) {
        case MouseReport::Kind::press:
            if (focused_ && !(regained_ && now_ms - regained_at_ < kFocusClickMs)) return true;
            held_back_ |= buttons;
            return false;
        case MouseReport::Kind::release:
            if ((held_back_ & buttons) == 0) return true;
            held_back_ &= ~buttons;
            return false;
        default:
            return true;
    }
}
