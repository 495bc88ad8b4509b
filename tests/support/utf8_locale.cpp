// These tests show text in a UTF-8 locale, whatever the environment running them has:
// set before any test can make the program read its locale.
#include <cstdlib>

namespace {

const bool utf8_locale = [] {
    setenv("LC_ALL", "C.UTF-8", 1);
    return true;
}();

}  // namespace
