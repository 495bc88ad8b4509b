// The byte engine of a rewrite: the data file copied with one change, every byte the change
// does not touch as it was.
#pragma once

#include <cstdint>

class TextFile;

// The one change, in positions of the data file as it was last loaded. The item and the anchor
// are pieces as the loader took them, [start, end): a line of 1023 bytes or more is several
// items, and a change acts on its own piece alone.
struct Change {
    enum class Kind { insert, insert_after, replace, remove, copy } kind = Kind::insert;
    bool has_item = false;  // insert without it: at the end
    std::int32_t item = 0;
    std::int32_t item_end = 0;
    const char* line = nullptr;  // insert and replace
    // Where the copy, or the line of insert_after, goes: behind the anchor's piece, in front of
    // it, or at the end.
    enum class Place { after_anchor, before_anchor, at_end } place = Place::at_end;
    std::int32_t anchor = 0;
    std::int32_t anchor_end = 0;
};

struct ChangedCopyResult {
    bool placed = false;  // false: the file no longer holds the entry's line
    int error = 0;        // the errno of the first read or write that failed, 0 when none did
};

// Writes `in`, open for reading at its start, to `out` with the one change. The lines the
// change writes get the file's own line end (CR LF when the text's first line end is one, else
// LF); a BOM stays in front of the first line, whatever the change does to that line.
ChangedCopyResult copy_with_change(TextFile& in, TextFile& out, const Change& change);
