// The field names beside the data file and their defaults.
#include "lineedit/field_names.h"

#include <gtest/gtest.h>

#include <string>

#include "charset/sjis_literal.h"
#include "support/test_support.h"

namespace {

// Hands over the buffer's size with it and returns the result as a string, so that EXPECT_EQ
// compares text and not pointers.
std::string names_path(const char* data_file) {
    char path[kLineSize];
    field_names_path(data_file, path, sizeof path);
    return path;
}

// Dots in directory names do not count, nor does one that starts the file name: "/a.b/menu" gets
// ".fld" appended, and ".menu.dat" is cut at its second dot.
TEST(FieldNamesPath, CutsTheFileNameAtItsFirstDotInItsOwnDirectory) {
    const std::pair<const char*, const char*> cases[] = {
        {"menu.dat", "menu.fld"},
        {"MAIN", "MAIN.fld"},
        {"./menu.dat", "./menu.fld"},
        {"../m/menu.dat", "../m/menu.fld"},
        {"/home/u/menu.v2/main.dat", "/home/u/menu.v2/main.fld"},
        {"/a.b/menu", "/a.b/menu.fld"},
        {"menu.tar.gz", "menu.fld"},
        {".menu.dat", ".menu.fld"},
        {"d/.hidden", "d/.hidden.fld"},
    };
    for (const auto& [data_file, expected] : cases) EXPECT_EQ(names_path(data_file), expected);
}

TEST(ReadFieldNames, FileRowsFirstThenDefaultNames) {
    ScratchDir dir;
    // The first line ends in CR LF and the second in LF; neither may leave a trace in the name.
    // The 35 letters fill two rows, 29 and 6, so three lines give four names.
    write_file(dir.path("menu.fld"), "名前\r\ncommand\n"_sj + std::string(35, 'n') + "\n");
    FieldNames f_t;
    read_field_names(dir.path("menu.dat").c_str(), f_t);
    EXPECT_STREQ(f_t[0], "名前"_sj);
    EXPECT_STREQ(f_t[1], "command");
    // A line longer than 29 bytes goes on as the next row's name.
    EXPECT_EQ(std::string(f_t[2]), std::string(29, 'n'));
    EXPECT_EQ(std::string(f_t[3]), std::string(6, 'n'));
    // Default names count from 1 in two places: index 4 gives " 5" and index 19 gives "20".
    EXPECT_STREQ(f_t[4], "ﾌｨｰﾙﾄﾞ 5"_sj);
    EXPECT_STREQ(f_t[19], "ﾌｨｰﾙﾄﾞ20"_sj);
}

// The scratch directory is empty, so opening the names file fails and no row may be left unset.
TEST(ReadFieldNames, WithoutAFileEveryRowHasItsDefaultName) {
    ScratchDir dir;
    FieldNames f_t;
    read_field_names(dir.path("menu.dat").c_str(), f_t);
    EXPECT_STREQ(f_t[0], "ﾌｨｰﾙﾄﾞ 1"_sj);
    EXPECT_STREQ(f_t[8], "ﾌｨｰﾙﾄﾞ 9"_sj);
    EXPECT_STREQ(f_t[9], "ﾌｨｰﾙﾄﾞ10"_sj);
}

// Of the 25 lines the first 20 fill the rows; name21 must neither replace the last row's name nor
// be written behind it.
TEST(ReadFieldNames, LinesAfterTheTwentiethAreNotRead) {
    ScratchDir dir;
    std::string lines;
    for (int k = 1; k <= 25; ++k) lines += "name" + std::to_string(k) + "\n";
    write_file(dir.path("m.fld"), lines);
    FieldNames f_t;
    read_field_names(dir.path("m.dat").c_str(), f_t);
    EXPECT_STREQ(f_t[19], "name20");
}

}  // namespace
