// Menus of a chosen shape, put straight into the model, for the screen tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "menu/model.h"

struct Parent {
    std::string label;
    std::vector<std::string> children;
};

struct MenuShape {
    std::vector<std::string> titles;  // without their line end: it is added as the loader keeps it
    std::vector<Parent> parents;
    std::vector<std::string> end_titles;
};

// Resets the model and fills it as a load of such a file would, steps of 20 for the mouse.
void load_shape(Menu& menu, const MenuShape& shape);
// As a reload does: the counts are replaced, most_children never goes down.
void reload_shape(Menu& menu, const MenuShape& shape);

// The selection loop's result, or nothing when it was still waiting as the script ran dry.
std::optional<int> run_loop(Menu& menu);

// Children labelled prefix1 .. prefixN.
std::vector<std::string> numbered(const std::string& prefix, int count);
