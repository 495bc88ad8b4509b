// The safe rewrite of the data file that every editing command goes through, and the reload.
#pragma once

#include "console/translation.h"
#include "edit/command_screen.h"
#include "menu/model.h"
#include "store/rewrite_file.h"

enum class Rewrite {
    add,          // insert `line` in front of the line of entry (lev, i); without such an
                  // entry at the end of the child list, or of the file on the parent level
    edit,         // replace the line of entry (lev, i) with `line`
    remove,       // remove the line of entry (lev, i)
    copy_after,   // write the line of entry (lev, i) again directly after it (a parent: behind
                  // its children, so that the copy takes none of them over)
    copy_to_end,  // write it again after the line of the list's last entry (a parent: at the
                  // end of the file)
    add_child,    // insert `line` behind the last line filed under parent i (its line, its copy
                  // line or its last child's), whatever follows; without parent i at the end
};

// The second failure line of add, delete and copy.
inline constexpr const char* kUseEditCommand = text_id("Please use the EDIT command. _(._.)_\n");

// Copies the data file with the one change into a temporary file beside it and puts that in
// its place, then reloads the model and redraws the menu. Every byte the change does not touch
// stays as it was; the lines it writes get the file's own line end. A file that no longer holds
// what the model was loaded from is not changed: it is loaded again, and the menu says so. On
// any failure the data file is left as it was and the two message lines are shown with the
// reason until the user presses a key; a change that needs an entry while (lev, i) names none,
// or add and edit without a line, change nothing. `line` is Shift-JIS, as typed or edited, and
// is written in the file's encoding; it ends in "\n" (one is added if not).
RewriteResult rewrite_data(Menu& menu, Rewrite change, const char* line,
                           const RewriteMessages& messages);
