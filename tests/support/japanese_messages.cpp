// The tests compare zel's texts in Japanese, from this build's catalogue, and in UTF-8, whatever
// locale runs them: set before any test can make the program read its locale. A test of another
// language runs zel in a locale of its own.
#include <cstdlib>

#include "console/translation.h"

namespace {

const bool japanese_messages = [] {
    // In UTF-8: LANGUAGE counts only where the message locale is not C.
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANGUAGE", "ja", 1);
    set_catalogue_directory(ZEL_CATALOGUE_DIR);
    return true;
}();

}  // namespace
