// The field line editor and the reading of double-byte keys.
#pragma once

char* l_e(char* str);
unsigned short jgetch();
