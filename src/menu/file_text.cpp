/*
 * Finds a data file's encoding and reads its lines so that UTF-8 text comes in pieces measured
 * like Shift-JIS ones. The encoding is not kept here: the caller passes it to the later calls.
 * Searches step by whole characters, which char_length measures.
 */
#include "menu/file_text.h"

#include <cstring>
#include <string_view>

#include "console/conio.h"
#include "console/dos_file.h"
#include "menu/fit_text.h"
#include "menu/model.h"

bool skip_bom(TextFile& file) {
    const bool bom = file.next_block().starts_with(kUtf8Bom);
    file.setpos(bom ? static_cast<std::int32_t>(kUtf8Bom.size()) : 0);
    return bom;
}

TextEncoding detect_encoding(TextFile& file) {
    if (skip_bom(file)) return TextEncoding::utf8;
    EncodingDetector detector;
    for (std::string_view block = file.next_block(); !block.empty(); block = file.next_block())
        if (!detector.feed(block)) break;
    file.rewind();
    return detector.result();
}

char* read_piece(TextFile& file, TextEncoding encoding, char* buf, int size) {
    if (encoding == TextEncoding::shift_jis) return file.gets(buf, size);
    const std::int32_t start = file.getpos();
    if (!file.gets(buf, file_text_size(size))) return nullptr;
    // A form is never longer than its UTF-8 text.
    const int length = file.gets_length();
    if (length <= size - 1) return buf;
    // With size 1024, 600 kanji of 3 bytes are 1800 bytes with a form of 1200: 511 of them fit, so
    // kept is 1533. 500 kanji, a form of 1000, stay whole.
    const int kept = fitting_length(buf, length, size - 1, encoding);
    if (kept == length) return buf;
    // The rest of the line is the next piece: read again up to where it begins.
    if (!file.setpos(start) || !file.gets(buf, kept + 1)) return nullptr;
    return buf;
}

std::string shift_jis_text(std::string_view text, TextEncoding encoding) {
    return encoding == TextEncoding::utf8 ? shift_jis_form(text) : std::string(text);
}

int shift_jis_text(std::string_view text, TextEncoding encoding, char* out, int room) {
    int used = 0;
    const int length = encoding == TextEncoding::utf8
                           ? shift_jis_form(text, out, room, used)
                           : static_cast<int>(text.copy(out, static_cast<std::size_t>(room)));
    // length can reach room, so `out` must hold room + 1 bytes.
    out[length] = '\0';
    return length;
}

int char_length(const char* text, TextEncoding encoding) {
    if (encoding == TextEncoding::utf8) {
        // At least 1, so that a scan also moves past a stray byte; a NUL ends the count.
        int length = 1;
        while (length < 4 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
        return length;
    }
    // A lead byte right before the NUL counts as 1, or find_mark would step over the end of the
    // text.
    return nthctype(text, 0) == 1 && text[1] != '\0' ? 2 : 1;
}

const char* find_mark(const char* text, const char* mark, TextEncoding encoding) {
    std::size_t length = std::strlen(mark);
    for (const char* p = text; *p != '\0'; p += char_length(p, encoding))
        if (std::strncmp(p, mark, length) == 0) return p;
    return nullptr;
}
