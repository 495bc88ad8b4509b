// The output line of the chosen entry and the substitution choice dialog.
#pragma once

void out_s(const char* fn, int a, int b, char* ret_s);
int exc(int no);
