#include "menu/model.h"

Menu menu;

void clear_for_reload() {
    menu.title_count = 0;
    menu.end_title_count = 0;
    for (int k = 0; k < menu.list_limit; ++k) menu.entry_count[k] = 0;
}
