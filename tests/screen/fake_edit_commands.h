// The editing commands as test_screen puts them in the selection loop's place: each records its
// call and then does what the test asks, by default what the loop may expect of a command the
// user declined (the menu redrawn; the external editor without an editor command returns at once).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "menu/model.h"

extern std::vector<std::string> edit_calls;
// Runs in place of the default behaviour of the command named, once called.
extern std::function<void(Menu& menu, const std::string& command)> edit_action;

// Puts the recording commands in place, with no calls and no action.
void reset_edit_commands();
// What a command does when it has changed the data file or the user declined: the redraw.
void redraw_as_a_command_does(const Menu& menu);
