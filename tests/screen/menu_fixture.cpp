#include "screen/menu_fixture.h"

#include <algorithm>
#include <cstdio>

#include "menu/model.h"

namespace {

void copy_text(char* to, std::size_t size, const std::string& text) {
    std::snprintf(to, size, "%s", text.c_str());
}

}  // namespace

void reload_shape(const MenuShape& shape) {
    clear_for_reload();
    menu.titles = static_cast<int>(shape.titles.size());
    for (int k = 0; k < menu.titles; ++k)
        copy_text(menu.title[k], sizeof menu.title[k], shape.titles[k] + "\n");
    menu.endtitles = static_cast<int>(shape.end_titles.size());
    for (int k = 0; k < menu.endtitles; ++k)
        copy_text(menu.e_title[k], sizeof menu.e_title[k], shape.end_titles[k] + "\n");
    menu.l_max[0] = static_cast<int>(shape.parents.size());
    for (int p = 1; p <= menu.l_max[0]; ++p) {
        const Parent& parent = shape.parents[p - 1];
        copy_text(menu.item[0][p], kLabelSize, parent.label);
        menu.l_max[p] = static_cast<int>(parent.children.size());
        for (int j = 1; j <= menu.l_max[p]; ++j)
            copy_text(menu.item[p][j], kLabelSize, parent.children[j - 1]);
        menu.max_i = std::max(menu.max_i, menu.l_max[p]);
    }
}

void load_shape(const MenuShape& shape) {
    menu = Menu{};
    menu.m_c_x = menu.m_c_y = 20;
    reload_shape(shape);
}

std::vector<std::string> numbered(const std::string& prefix, int count) {
    std::vector<std::string> labels;
    for (int k = 1; k <= count; ++k) labels.push_back(prefix + std::to_string(k));
    return labels;
}
