// The screen steps every editing command shares: the failure screen, the wait for a key and
// the redraw.
#pragma once

#include "menu/model.h"

struct Outcome;

struct RewriteMessages {
    const char* first;
    const char* second;
};

// True when (lev, i) names an entry of its list.
bool cursor_on_item(const Menu& menu);

// Waits for any key or mouse button and takes it, so that it does not act on the menu.
void wait_for_any_key();

// The redraw every editing command ends with: the left column and, inside a child list, the
// child column.
void redraw_menu(const Menu& menu);

// A message line: "\n" ends it, and it starts a fresh row.
void put_message(const char* text);

// The two message lines of a failed rewrite and its reason, until the user presses a key.
void show_failure(const RewriteMessages& messages, const Outcome& outcome);
