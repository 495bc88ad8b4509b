// Splitting a data-file line into the field editor's fields and joining them back: pure, no
// screen, so that every rule can be checked on its own.
#pragma once

#include <cstddef>

inline constexpr int kFields = 20;  // a line of at most 20 words
inline constexpr int kFieldSize = 63;
inline constexpr int kFieldMaxLength = 60;  // bytes of text a field holds
// Room for the longest line the fields can join to: every field full, a blank between, "\n".
inline constexpr int kJoinedSize = kFields * (kFieldMaxLength + 1) + 2;

using FieldRows = char[kFields][kFieldSize];

// Splits `line` at blanks (a run of them is one separator) into ff[0..m_l-1], each cut at its
// first "\n". False, with ff and m_l untouched, when the line holds more than 20 words or a
// word longer than 60 bytes: the editor could not show it whole.
bool split_fields(const char* line, FieldRows& ff, int& m_l);

// Joins ff[0..m_l-1] into `out`: field 0, then a blank and each further field that is not one
// blank alone, trailing blanks removed, "\n" appended. Returns the length written.
int join_fields(const FieldRows& ff, int m_l, char (&out)[kJoinedSize]);

// True when the joined fields with their "\n" fit a buffer of `size` bytes.
bool joined_fits(const FieldRows& ff, int m_l, std::size_t size);
