// What storing an edited line writes: the edited fields, and every blank the edit did not touch
// as the line had it.
#pragma once

#include <string>
#include <string_view>

// `original` is the line as read, `edited` as the field editor joined it (fields split by one
// blank, trailing blanks dropped), both Shift-JIS and ending in "\n" or not. False when the edit
// changed nothing: the field editor would give `original` back so. Otherwise `out` is the line
// to store, with "\n": where the edit kept the number of fields, each blank run between them and
// the trailing blanks stay as they were; where it added or removed fields, the fields and blanks
// in front of and behind the changed ones stay, and the changed ones are joined as edited.
bool stored_line(std::string_view original, std::string_view edited, std::string& out);
