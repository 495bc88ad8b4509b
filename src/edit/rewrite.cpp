#include "edit/rewrite.h"

// Stand-in until the rewrite lands.
bool rewrite_data(Rewrite, const char*, const RewriteMessages&) {
    return false;
}
