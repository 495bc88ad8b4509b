#include "console/dos_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

struct ReadLine {
    std::string text;
    std::int32_t start;  // getpos before the line was read
};

std::vector<ReadLine> read_lines(const std::string& path, int size = 1024) {
    TextFile in;
    EXPECT_TRUE(in.open(path.c_str(), "rt"));
    std::vector<ReadLine> lines;
    std::vector<char> buf(size);
    for (std::int32_t start = in.getpos(); in.gets(buf.data(), size); start = in.getpos())
        lines.push_back({buf.data(), start});
    return lines;
}

struct ReadCase {
    const char* name;
    std::string bytes;
    int size;
    std::vector<ReadLine> lines;
};

class TextFileReading : public testing::TestWithParam<ReadCase> {};

TEST_P(TextFileReading, DropsCarriageReturnsEndsAtEndOfTextAndCountsRawOffsets) {
    const ReadCase& c = GetParam();
    ScratchDir dir;
    write_file(dir.path("f.txt"), c.bytes);
    std::vector<ReadLine> lines = read_lines(dir.path("f.txt"), c.size);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].text, c.lines[k].text) << "line " << k;
        EXPECT_EQ(lines[k].start, c.lines[k].start) << "line " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileReading,
    testing::Values(
        ReadCase{"Empty", "", 1024, {}},
        ReadCase{"CrLf", "ab\r\ncd\r\n", 1024, {{"ab\n", 0}, {"cd\n", 4}}},
        ReadCase{"LastLineWithoutEnd", "ab\r\ncd", 1024, {{"ab\n", 0}, {"cd", 4}}},
        ReadCase{"LoneCrDropped", "a\rb\n\r\r\n", 1024, {{"ab\n", 0}, {"\n", 4}}},
        ReadCase{"EndOfTextStops",
                 "ab\r\nc\x1A"
                 "d\r\nef\r\n",
                 1024,
                 {{"ab\n", 0}, {"c", 4}}},
        ReadCase{"EndOfTextAtLineStart", "ab\n\x1A\n", 1024, {{"ab\n", 0}}},
        ReadCase{"LongLineInPieces",
                 "abcdefg\r\nh\n",
                 4,
                 {{"abc", 0}, {"def", 3}, {"g\n", 6}, {"h\n", 9}}},
        ReadCase{"PieceCountsDroppedCr", "a\r\r\rbcd\n", 3, {{"ab", 0}, {"cd", 5}, {"\n", 7}}},
        ReadCase{"ShiftJisTrailBytesAreData",
                 "\x95\x5C\x83\x5C\r\n",
                 1024,
                 {{"\x95\x5C\x83\x5C\n", 0}}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(TextFile, SetposReturnsToALineAnywhereInALargeFile) {
    ScratchDir dir;
    std::string bytes;
    std::vector<std::int32_t> starts;
    for (int k = 0; k < 50000; ++k) {
        starts.push_back(static_cast<std::int32_t>(bytes.size()));
        bytes += "line " + std::to_string(k) + "\r\n";
    }
    write_file(dir.path("big.txt"), bytes);
    TextFile in;
    ASSERT_TRUE(in.open(dir.path("big.txt").c_str(), "rt"));
    char buf[512];
    for (int k : {49999, 3, 20000, 20001, 0, 49999}) {
        ASSERT_TRUE(in.setpos(starts[k]));
        ASSERT_NE(in.gets(buf, sizeof buf), nullptr);
        EXPECT_EQ(std::string(buf), "line " + std::to_string(k) + "\n");
        EXPECT_EQ(in.getpos(), k + 1 < 50000 ? starts[k + 1] : std::int32_t(bytes.size()));
    }
    EXPECT_EQ(in.gets(buf, sizeof buf), nullptr);
    ASSERT_TRUE(in.rewind());
    ASSERT_NE(in.gets(buf, sizeof buf), nullptr);
    EXPECT_EQ(std::string(buf), "line 0\n");
}

TEST(TextFile, SetposBeforeAnEndOfTextByteReadsOnAfterIt) {
    ScratchDir dir;
    write_file(dir.path("f.txt"),
               "a\n\x1A"
               "b\n");
    TextFile in;
    ASSERT_TRUE(in.open(dir.path("f.txt").c_str(), "rt"));
    char buf[16];
    ASSERT_NE(in.gets(buf, sizeof buf), nullptr);
    EXPECT_EQ(in.gets(buf, sizeof buf), nullptr);
    ASSERT_TRUE(in.setpos(0));
    EXPECT_STREQ(in.gets(buf, sizeof buf), "a\n");
}

TEST(TextFile, WritingPutsCrLfAndCountsBytes) {
    ScratchDir dir;
    std::string path = dir.path("out.txt");
    TextFile out;
    ASSERT_TRUE(out.open(path.c_str(), "wt"));
    EXPECT_TRUE(out.puts("ab\n"));
    EXPECT_TRUE(out.puts("\x95\x5C\n\nlast"));
    EXPECT_EQ(out.getpos(), 14);
    EXPECT_TRUE(out.sync());
    EXPECT_TRUE(out.close());
    EXPECT_EQ(read_file(path), "ab\r\n\x95\x5C\r\n\r\nlast");
}

// Long runs of line ends at both parities put a CR LF pair across every buffer boundary.
TEST(TextFile, WritingALargeFileKeepsEveryByte) {
    ScratchDir dir;
    std::string path = dir.path("big.txt");
    for (std::string first : {"", "x"}) {
        std::string expected = first + std::string(1000, 'y');
        TextFile out;
        ASSERT_TRUE(out.open(path.c_str(), "wt"));
        ASSERT_TRUE(out.puts(expected.c_str()));
        for (int k = 0; k < 300000; ++k) {
            ASSERT_TRUE(out.puts(k % 1000 == 0 ? "long line\n" : "\n"));
            expected += k % 1000 == 0 ? "long line\r\n" : "\r\n";
        }
        ASSERT_TRUE(out.close());
        EXPECT_EQ(read_file(path), expected);
    }
}

TEST(TextFile, WtEmptiesAnExistingFile) {
    ScratchDir dir;
    std::string path = dir.path("f.txt");
    write_file(path, "old contents\r\n");
    TextFile out;
    ASSERT_TRUE(out.open(path.c_str(), "wt"));
    ASSERT_TRUE(out.close());
    EXPECT_EQ(read_file(path), "");
}

TEST(TextFile, CreateNewRefusesAnExistingFileAndSetsThePermissionBitsGiven) {
    ScratchDir dir;
    std::string path = dir.path("new.txt");
    write_file(path, "keep\r\n");
    TextFile out;
    EXPECT_FALSE(out.create_new(path.c_str(), 0600));
    EXPECT_EQ(read_file(path), "keep\r\n");

    std::string fresh = dir.path("fresh.txt");
    mode_t old_mask = umask(077);
    bool created = out.create_new(fresh.c_str(), 04644);
    umask(old_mask);
    ASSERT_TRUE(created);
    EXPECT_TRUE(out.puts("x\n"));
    EXPECT_TRUE(out.close());
    struct stat info;
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(read_file(fresh), "x\r\n");
}

// A pipe or a device cannot be read again at a line's position, which the menu relies on: its
// lines would come back empty and an empty command would be chosen.
TEST(TextFile, OpeningFailsForMissingFilesDirectoriesAndWhatIsNoFile) {
    ScratchDir dir;
    TextFile f;
    EXPECT_FALSE(f.open(dir.path("missing").c_str(), "rt"));
    EXPECT_FALSE(f.open(dir.dir().c_str(), "rt"));
    std::string fifo = dir.path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // so that no open waits for one
    ASSERT_GE(writer, 0);
    EXPECT_FALSE(f.open(fifo.c_str(), "rt"));
    ::close(writer);
    EXPECT_FALSE(f.open("/dev/null", "rt"));
    EXPECT_FALSE(f.open(dir.path("no/such/dir/f").c_str(), "wt"));
    EXPECT_FALSE(f.is_open());
    char buf[8];
    EXPECT_EQ(f.gets(buf, sizeof buf), nullptr);
    EXPECT_FALSE(f.puts("x"));
    EXPECT_FALSE(f.setpos(0));
}

TEST(TextFile, AFailedWriteIsReportedByPutsSyncAndClose) {
    TextFile out;
    ASSERT_TRUE(out.open("/dev/full", "wt"));
    std::string line(1000, 'x');
    line += '\n';
    bool all_ok = true;
    for (int k = 0; k < 1000 && all_ok; ++k) all_ok = out.puts(line.c_str());
    EXPECT_FALSE(all_ok);
    EXPECT_FALSE(out.puts("more\n"));
    EXPECT_FALSE(out.sync());
    EXPECT_FALSE(out.close());
}

TEST(TextFile, AFailureFoundOnlyAtCloseIsReported) {
    TextFile out;
    ASSERT_TRUE(out.open("/dev/full", "wt"));
    EXPECT_TRUE(out.puts("short\n"));  // still in the buffer
    EXPECT_FALSE(out.close());
}

TEST(TextFile, WrongDirectionIsRefused) {
    ScratchDir dir;
    std::string path = dir.path("f.txt");
    write_file(path, "a\n");
    TextFile in;
    ASSERT_TRUE(in.open(path.c_str(), "rt"));
    EXPECT_FALSE(in.puts("x\n"));
    TextFile out;
    ASSERT_TRUE(out.open(dir.path("g.txt").c_str(), "wt"));
    char buf[8];
    EXPECT_EQ(out.gets(buf, sizeof buf), nullptr);
    EXPECT_FALSE(out.setpos(0));
}

}  // namespace
