#include "menu/model.h"

Menu menu;

void clear_for_reload() {
    menu.titles = 0;
    menu.endtitles = 0;
    for (int k = 0; k < menu.low_max; ++k) menu.l_max[k] = 0;
}
