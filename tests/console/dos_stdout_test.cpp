// The program's standard output: its own texts in the locale's charset, output lines as bytes.
#include "console/dos_stdout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "charset/sjis_literal.h"
#include "console/dos_sys.h"
#include "support/test_support.h"
#include "support/utf8_text.h"

namespace {

// What `write` sends to standard output.
std::string standard_output_of(const std::function<void()>& write) {
    ScratchDir dir;
    const std::string path = dir.path("stdout");
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    FILE* file = std::fopen(path.c_str(), "wb");
    dup2(fileno(file), STDOUT_FILENO);
    write();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::fclose(file);
    return read_file(path);
}

TEST(DosStdout, WritesTheProgramsTextsInTheLocalesCharset) {
    EXPECT_EQ(standard_output_of([] { dos_printf("%s がないよ？\n"_sj, "表.dat"_sj); }),
              utf8(u8"表.dat がないよ？\n"));
    EXPECT_EQ(standard_output_of([] { dos_printf("%s", "　ｶﾀｶﾅ\\\n"_sj); }), utf8(u8"　ｶﾀｶﾅ\\\n"));
    const std::string long_text(3000, 'x');
    EXPECT_EQ(standard_output_of([&] { dos_printf("%s表"_sj, long_text.c_str()); }),
              long_text + utf8(u8"表"));
}

TEST(DosStdout, WritesATextTheLocaleCannotHoldAsItIs) {
    // A lone lead byte: no character, so the Shift-JIS bytes go out unchanged.
    const std::string lone_lead = std::string("表"_sj) + "\x81";
    EXPECT_EQ(standard_output_of([&] { dos_printf("%s\n", lone_lead.c_str()); }), lone_lead + "\n");
}

TEST(DosStdout, WritesAnOutputLineByteForByte) {
    const std::string line = "cd \"表\" \x1b"_sj + std::string("\x81");
    EXPECT_EQ(standard_output_of([&] { dos_puts(line.c_str(), TextEncoding::shift_jis); }),
              line + "\n");
    EXPECT_EQ(standard_output_of([] { dos_puts("", TextEncoding::utf8); }), "\n");
}

}  // namespace
