// The safe rewrite of the data file that every editing command goes through, and the reload.
#pragma once

enum class Rewrite {
    add,          // insert `line` before the line of entry (lev, i)
    add_at_end,   // append `line` after the file's last line
    edit,         // replace the line of entry (lev, i) with `line`
    remove,       // remove the line of entry (lev, i)
    copy_after,   // write the line of entry (lev, i) again directly after it
    copy_to_end,  // write it again after the line of the list's last entry
};

struct RewriteMessages {
    const char* first;
    const char* second;
};

// Copies the data file with the one change into a temporary file beside it and puts that in
// its place, then reloads the model and redraws the menu. On any failure the data file is left
// as it was and the two message lines are shown until the user presses a key. True on success.
bool rewrite_data(Rewrite change, const char* line, const RewriteMessages& messages);
