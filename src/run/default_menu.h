// The menu zel opens when none is named, and its start from the example menu (`zel --init`).
#pragma once

#include <string>

// ${XDG_CONFIG_HOME:-$HOME/.config}/zel/menu.dat; a relative XDG_CONFIG_HOME counts as unset.
// Empty when no absolute directory is named.
std::string default_menu_path();
// The default menu's path when something is there, to be opened as if named; otherwise says
// where zel looked and how to start one, and ends the run with status 255.
std::string default_menu_or_exit();
// The example menu: beside the executable in a build tree, else where it is installed.
std::string starter_menu_path();
// Copies `starter` to `menu`, making the directories it needs and never over anything there.
// The status for the run: 0 when copied, 255 with a message otherwise.
int start_menu_from(const std::string& starter, const std::string& menu);
// `zel --init`: the starter menu copied to the default menu's path.
int init_default_menu();
