/*
 * Builds menus in the model without a data file and runs the selection loop on them. load_shape
 * resets the whole Menu and hands over to reload_shape, which calls clear_for_reload before it
 * copies the shape in. run_loop turns a script that ends early into an empty result.
 */
#include "screen/menu_fixture.h"

#include <algorithm>
#include <cstdio>

#include "menu/model.h"
#include "screen/do_loop.h"
#include "support/test_support.h"

namespace {

void copy_text(char* to, std::size_t size, const std::string& text) {
    // snprintf cuts text that does not fit and still ends it with a zero; a title cut this way
    // loses its line end.
    std::snprintf(to, size, "%s", text.c_str());
}

}  // namespace

void reload_shape(Menu& menu, const MenuShape& shape) {
    clear_for_reload(menu.content, menu.options);
    menu.content.title_count = static_cast<int>(shape.titles.size());
    for (int k = 0; k < menu.content.title_count; ++k)
        copy_text(menu.content.title[k], sizeof menu.content.title[k], shape.titles[k] + "\n");
    menu.content.end_title_count = static_cast<int>(shape.end_titles.size());
    for (int k = 0; k < menu.content.end_title_count; ++k)
        copy_text(menu.content.end_title[k], sizeof menu.content.end_title[k],
                  shape.end_titles[k] + "\n");
    // Items count from 1 and the shape's vectors from 0: item[0] holds the parents' labels,
    // item[p] the children of parent p.
    menu.content.entry_count[0] = static_cast<int>(shape.parents.size());
    for (int p = 1; p <= menu.content.entry_count[0]; ++p) {
        const Parent& parent = shape.parents[p - 1];
        copy_text(menu.content.item[0][p], kLabelSize, parent.label);
        menu.content.entry_count[p] = static_cast<int>(parent.children.size());
        for (int j = 1; j <= menu.content.entry_count[p]; ++j)
            copy_text(menu.content.item[p][j], kLabelSize, parent.children[j - 1]);
        menu.content.most_children =
            std::max(menu.content.most_children, menu.content.entry_count[p]);
    }
}

void load_shape(Menu& menu, const MenuShape& shape) {
    menu = Menu{};
    // Set after the reset, which would wipe them.
    menu.options.mouse_step_x = menu.options.mouse_step_y = 20;
    reload_shape(menu, shape);
}

std::vector<std::string> numbered(const std::string& prefix, int count) {
    std::vector<std::string> labels;
    for (int k = 1; k <= count; ++k) labels.push_back(prefix + std::to_string(k));
    return labels;
}

std::optional<int> run_loop(Menu& menu) {
    try {
        return do_loop(menu);
    } catch (const ScriptRanDry&) {
        return std::nullopt;
    }
}
