// A data file's lines in its own encoding, Shift-JIS or UTF-8, taken in the pieces the loader
// takes them: pieces are measured in their Shift-JIS form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "charset/text_encoding.h"

class TextFile;

// True when the file just opened begins with a BOM; the file is left at its first line, behind
// the BOM if it has one.
bool skip_bom(TextFile& file);

// The encoding of the file just opened, from all of its text if need be; the file is left at
// its first line, behind a BOM.
TextEncoding detect_encoding(TextFile& file);

// The next piece of a line: for Shift-JIS what fgets gives into `size` bytes; for UTF-8 the
// bytes whose Shift-JIS form fgets would give so, never part of a character. `buf` holds
// file_text_size(size) bytes. nullptr at the end of the file.
char* read_piece(TextFile& file, TextEncoding encoding, char* buf, int size);

// The Shift-JIS form of a text of a file in `encoding`: the text itself for a Shift-JIS file.
std::string shift_jis_text(std::string_view text, TextEncoding encoding);
// The same into `out`, at most `room` bytes of it and a NUL; its length.
int shift_jis_text(std::string_view text, TextEncoding encoding, char* out, int room);

// Bytes of the character that begins at `text`: a Shift-JIS lead byte takes its trail byte with
// it, a UTF-8 lead byte its continuation bytes.
int char_length(const char* text, TextEncoding encoding);
// The first place in `text` where `mark` stands at the start of a character of `encoding`, or
// nullptr: a byte inside a character (表 is 95h 5Ch) is never a mark.
const char* find_mark(const char* text, const char* mark, TextEncoding encoding);
