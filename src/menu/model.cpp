/*
 * Zeroes the title counts and those of lists below list_limit; texts stay.
 */
#include "menu/model.h"

void clear_for_reload(MenuContent& content, const Options& options) {
    content.title_count = 0;
    content.end_title_count = 0;
    for (int k = 0; k < options.list_limit; ++k) content.entry_count[k] = 0;
}
