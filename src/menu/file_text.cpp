/*
 * Takes a data file's text in pieces that fit a Shift-JIS buffer, whatever its encoding. Finding
 * the encoding leaves the file at its first line, and the encoding found then decides how pieces
 * are cut and converted.
 */
#include "menu/file_text.h"

#include <string_view>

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
    // A file with a BOM has returned above, so the first line starts at byte 0.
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
    // The NUL comes after up to room bytes, so out needs room + 1.
    out[length] = '\0';
    return length;
}
