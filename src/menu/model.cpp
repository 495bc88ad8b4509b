#include "menu/model.h"

Menu menu;

void clear_for_reload() {
    menu.content.title_count = 0;
    menu.content.end_title_count = 0;
    for (int k = 0; k < menu.options.list_limit; ++k) menu.content.entry_count[k] = 0;
}
