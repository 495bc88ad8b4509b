// The stem that names the files kept beside a data file.
#include "console/file_stem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileStem, EndsAtTheFirstDotThatIsNotAHiddenNamesOwn) {
    const std::pair<const char*, const char*> cases[] = {
        {"menu.dat", "menu"},   {"menu.tar.gz", "menu"},
        {"MAIN", "MAIN"},       {".menu.dat", ".menu"},
        {".hidden", ".hidden"}, {"..", "."},
        {"menu.", "menu"},      {"", ""},
    };
    for (const auto& [name, stem] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(std::string(name).substr(0, file_stem_length(name)), stem);
    }
}

}  // namespace
