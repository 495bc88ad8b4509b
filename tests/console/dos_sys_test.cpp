/*
 * Checks path splitting, file search and program exit behind their DOS-style calls, on Unix paths.
 * fnsplit cuts at the last slash and at the last dot after it, _dos_findfirst matches a pattern
 * against regular files in a scratch directory, and dos_exit is observed through the exception it
 * throws here.
 */
#include "console/dos_sys.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/test_support.h"

namespace {

struct SplitCase {
    std::string path, dir, name, ext;
};

TEST(Fnsplit, DirectoryKeepsItsSlashAndTheExtensionItsDot) {
    const SplitCase cases[] = {
        {"menu.dat", "", "menu", ".dat"},
        {"/home/u/zel/menu.dat", "/home/u/zel/", "menu", ".dat"},
        {"./sub/", "./sub/", "", ""},
        {"dir.v2/readme", "dir.v2/", "readme", ""},
        {"a/b.tar.gz", "a/", "b.tar", ".gz"},
        {"/", "/", "", ""},
        {"", "", "", ""},
    };
    for (const SplitCase& c : cases) {
        // drive starts as "x" so that the check below proves fnsplit writes an empty string to it.
        char drive[kMaxDrive] = "x", dir[kMaxDir], name[kMaxFile], ext[kMaxExt];
        fnsplit(c.path.c_str(), drive, dir, name, ext);
        EXPECT_STREQ(drive, "") << c.path;
        EXPECT_EQ(dir, c.dir) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(ext, c.ext) << c.path;
    }
}

TEST(Fnsplit, EveryPartIsCutToItsBufferAndMissingPartsAreSkipped) {
    std::string long_dir(400, 'd');
    std::string path = long_dir + "/" + std::string(300, 'n') + "." + std::string(300, 'e');
    char drive[kMaxDrive], dir[kMaxDir], name[kMaxFile], ext[kMaxExt];
    fnsplit(path.c_str(), drive, dir, name, ext);
    EXPECT_EQ(std::string(dir), std::string(kMaxDir - 1, 'd'));
    EXPECT_EQ(std::string(name), std::string(kMaxFile - 1, 'n'));
    // One place goes to the NUL and one to the dot, hence two less than the buffer.
    EXPECT_EQ(std::string(ext), "." + std::string(kMaxExt - 2, 'e'));
    fnsplit("a/b.c", nullptr, dir, nullptr, nullptr);
    EXPECT_STREQ(dir, "a/");
}

TEST(DosFindfirst, FindsRegularFilesByNameOrDosWildcards) {
    ScratchDir scratch;
    write_file(scratch.path("sub.dat"), "x\r\n");
    write_file(scratch.path("readme"), "x\r\n");
    ::mkdir(scratch.path("folder.dat").c_str(), 0755);
    struct Case {
        std::string pattern;
        int result;
    };
    // "readme.*" finds "readme", which has no extension, but "sub.dat.*" does not find "sub.dat".
    // A directory is no match even by its exact name, and letter case counts.
    const Case cases[] = {
        {"sub.dat", 0},  {"missing.dat", -1},   {"folder.dat", -1}, {"", -1},       {"s?b.dat", 0},
        {"*.dat", 0},    {"sub.*", 0},          {"*.*", 0},         {"readme*", 0}, {"readme.*", 0},
        {"read?e.*", 0}, {"sub.dat.*", -1},     {"s?.dat", -1},     {"*.txt", -1},  {"fold*", -1},
        {"Sub.dat", -1}, {"nodir/sub.dat", -1},
    };
    for (const Case& c : cases) {
        // An empty pattern goes in as an empty path; joined to the scratch directory it would no
        // longer be empty.
        std::string path = c.pattern.empty() ? "" : scratch.path(c.pattern);
        find_t found;
        EXPECT_EQ(_dos_findfirst(path.c_str(), 0, &found), c.result) << c.pattern;
    }
    find_t found;
    ASSERT_EQ(_dos_findfirst(scratch.path("su*").c_str(), 0, &found), 0);
    EXPECT_STREQ(found.name, "sub.dat");
}

TEST(DosExit, GivesTheLowEightBitsOfTheStatus) {
    HeadlessConsole console;
    for (int status : {0, 65, 255, 256, 271}) {
        // No masked status is -1, so a dos_exit that returned would fail the check. 256 gives 0
        // and 271 gives 15.
        int seen = -1;
        try {
            dos_exit(status);
        } catch (const ProgramExit& e) {
            seen = e.status;
        }
        EXPECT_EQ(seen, status & 0xFF) << status;
    }
}

}  // namespace
