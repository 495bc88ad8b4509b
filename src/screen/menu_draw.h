// Drawing the menu: the left column, the child column and the two rows a cursor step changes.
#pragma once

void type_oya();
void ko_print(int l);
void re_print();
