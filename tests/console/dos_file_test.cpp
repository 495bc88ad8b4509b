/*
 * Tests TextFile against real files in a scratch directory and against the devices /dev/null and
 * /dev/full. Reading is checked as DOS text: carriage returns dropped, 1Ah ending the text, yet
 * positions counted in raw bytes so that a line can be found again by setpos. Writing is checked
 * to be byte for byte, with failures passed on by write, sync and close. The rest covers what
 * surrounds a file: hashing and copying its raw bytes, its identity, locking, creation with
 * permission bits, and refused opens.
 */
#include "console/dos_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

struct ReadLine {
    std::string text;
    std::int32_t start;  // getpos before the line was read
};

// Reads to the end with gets, taking the position before each call. `size` is the whole buffer
// with its closing NUL, so a piece holds at most size - 1 characters. A failed open is recorded
// but does not stop the function.
std::vector<ReadLine> read_lines(const std::string& path, int size = 1024) {
    TextFile in;
    EXPECT_TRUE(in.open(path.c_str(), "rt"));
    std::vector<ReadLine> lines;
    std::vector<char> buf(size);
    for (std::int32_t start = in.getpos(); in.gets(buf.data(), size); start = in.getpos())
        lines.push_back({buf.data(), start});
    return lines;
}

// One file's bytes, the buffer size to read them with, and the pieces expected. The name becomes
// part of the test's name, so it must be unique and made of letters, digits or underscores.
struct ReadCase {
    const char* name;
    std::string bytes;
    int size;
    std::vector<ReadLine> lines;
};

// Named in test output by what it is.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class TextFileReading : public testing::TestWithParam<ReadCase> {};

// The count is asserted first, since the loop indexes both lists by the same k.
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

// Positions count the dropped bytes too. In LongLineInPieces a buffer of 4 gives three characters
// at a time: "abc" at 0, "def" at 3, then "g\n" at 6, whose unseen CR puts "h" at 9. In
// PieceCountsDroppedCr the three CRs at 1 to 3 take no room in the piece, so "ab" covers bytes 0
// to 4 and the next piece starts at 5.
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
    // The lines come to more than 500 KB, and each start is noted before its line is added, so
    // starts[k] is the raw offset of line k.
    for (int k = 0; k < 50000; ++k) {
        starts.push_back(static_cast<std::int32_t>(bytes.size()));
        bytes += "line " + std::to_string(k) + "\r\n";
    }
    write_file(dir.path("big.txt"), bytes);
    TextFile in;
    ASSERT_TRUE(in.open(dir.path("big.txt").c_str(), "rt"));
    char buf[512];
    // The jumps go far back, far forward, to the line just after the one read, and to both ends of
    // the file. After the last line the position is the file's size.
    for (int k : {49999, 3, 20000, 20001, 0, 49999}) {
        ASSERT_TRUE(in.setpos(starts[k]));
        ASSERT_NE(in.gets(buf, sizeof buf), nullptr);
        EXPECT_EQ(std::string(buf), "line " + std::to_string(k) + "\n");
        EXPECT_EQ(in.getpos(), k + 1 < 50000 ? starts[k + 1] : std::int32_t(bytes.size()));
    }
    EXPECT_EQ(in.gets(buf, sizeof buf), nullptr);
    // The read before this one met the end of the file; rewind must clear that state as well as
    // move.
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
    // The 1Ah at offset 2 has ended the reading, and going back to 0 must lift that end, or the
    // first line could not be read again.
    ASSERT_TRUE(in.setpos(0));
    EXPECT_STREQ(in.gets(buf, sizeof buf), "a\n");
}

TEST(TextFile, WritingKeepsEveryByteAndCountsThem) {
    ScratchDir dir;
    std::string path = dir.path("out.txt");
    TextFile out;
    ASSERT_TRUE(out.open(path.c_str(), "wt"));
    // The length is given because the text holds a NUL, where a plain literal would be cut short.
    const std::string bytes(
        "ab\n\x95\x5C\r\n\0\x1A"
        "last",
        12);
    // The first write ends after the CR and the second begins with its LF, so a line end split
    // over two calls must come through unchanged.
    EXPECT_TRUE(out.write(bytes.data(), 6));
    EXPECT_TRUE(out.write(bytes.data() + 6, bytes.size() - 6));
    EXPECT_EQ(out.getpos(), 12);
    EXPECT_TRUE(out.sync());
    EXPECT_TRUE(out.close());
    EXPECT_EQ(read_file(path), bytes);
}

// Raw reading across many buffer fills: the hash covers every byte once, whatever was read
// again by position on the way, and copy_range takes bytes from the buffer or the file alike.
TEST(TextFile, RawReadingHashesTheWholeFileAndCopiesRanges) {
    ScratchDir dir;
    std::string content;
    for (int k = 0; content.size() < 700 * 1024; ++k)
        content +=
            "line " + std::to_string(k) + (k % 7 == 0 ? "\r\n" : "\n") + (k == 99 ? "\x1A" : "");
    const std::string path = dir.path("big.txt");
    write_file(path, content);

    TextFile in;
    ASSERT_TRUE(in.open(path.c_str(), "rt"));
    char buf[64];
    ASSERT_NE(in.gets(buf, sizeof buf), nullptr);
    // The first line is now read a second time, and must still count only once in the hash.
    ASSERT_TRUE(in.setpos(0));
    ASSERT_TRUE(in.read_to_end());
    std::uint64_t hash = 0;
    std::int64_t length = 0;
    ASSERT_TRUE(in.content_hash(hash, length));
    EXPECT_EQ(length, static_cast<std::int64_t>(content.size()));
    EXPECT_EQ(hash, content_hash(content.data(), content.size()));
    std::string changed = content;
    // A single flipped bit, far into the content, has to change the hash.
    changed[500000] ^= 1;
    EXPECT_NE(hash, content_hash(changed.data(), changed.size()));

    const std::string copy_path = dir.path("copy.txt");
    TextFile out;
    ASSERT_TRUE(out.open(copy_path.c_str(), "wt"));
    const std::int64_t size = static_cast<std::int64_t>(content.size());
    // The end of a range is exclusive: 10 to 300000 is 299990 bytes, as the substr below takes
    // them.
    EXPECT_TRUE(in.copy_range(10, 300000, out));      // read again from the file
    EXPECT_TRUE(in.copy_range(size - 5, size, out));  // still in the buffer
    ASSERT_TRUE(out.close());
    EXPECT_TRUE(read_file(copy_path) == content.substr(10, 299990) + content.substr(size - 5));

    // A jump forward leaves bytes out of the hash: it no longer stands for the file.
    TextFile jumped;
    ASSERT_TRUE(jumped.open(path.c_str(), "rt"));
    ASSERT_TRUE(jumped.setpos(400000));
    ASSERT_TRUE(jumped.read_to_end());
    EXPECT_FALSE(jumped.content_hash(hash, length));
}

TEST(TextFile, IdentityShowsAChangeInPlaceAndAReplacement) {
    ScratchDir dir;
    const std::string path = dir.path("f.txt");
    write_file(path, "one\n");
    TextFile in;
    ASSERT_TRUE(in.open(path.c_str(), "rt"));
    FileIdentity named;
    ASSERT_TRUE(identity_of(path.c_str(), named));
    // opened_identity stands for the file as it was when opened, so it can be compared later with
    // what the path names by then.
    EXPECT_EQ(named, in.opened_identity());
    write_file(path, "two\n");  // same size, in place
    ASSERT_TRUE(identity_of(path.c_str(), named));
    EXPECT_NE(named, in.opened_identity());
    const std::string other = dir.path("g.txt");
    write_file(other, "one\n");
    // Both files exist before the rename, so their inodes differ, and the open handle still refers
    // to the replaced one.
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
    ASSERT_TRUE(identity_of(path.c_str(), named));
    EXPECT_NE(named.inode, in.opened_identity().inode);
    EXPECT_FALSE(identity_of(dir.path("missing").c_str(), named));
}

TEST(TextFile, AnExclusiveLockWaitsForItsHolderAndThenGivesUp) {
    ScratchDir dir;
    const std::string path = dir.path("f.txt");
    write_file(path, "a\n");
    TextFile holder;
    TextFile second;
    ASSERT_TRUE(holder.open(path.c_str(), "rt"));
    ASSERT_TRUE(second.open(path.c_str(), "rt"));
    // All handles are in one process, so the lock must belong to the opened file: a lock owned by
    // the process would not keep `second` out. Closing the holder releases it.
    ASSERT_TRUE(holder.lock_exclusive(0));
    EXPECT_FALSE(second.lock_exclusive(30));
    EXPECT_EQ(second.error(), EWOULDBLOCK);
    holder.close();
    TextFile third;
    ASSERT_TRUE(third.open(path.c_str(), "rt"));
    EXPECT_TRUE(third.lock_exclusive(0));
}

TEST(TextFile, WtEmptiesAnExistingFile) {
    ScratchDir dir;
    std::string path = dir.path("f.txt");
    write_file(path, "old contents\r\n");
    TextFile out;
    ASSERT_TRUE(out.open(path.c_str(), "wt"));
    // Nothing is written in between, so the opening alone must have emptied the file.
    ASSERT_TRUE(out.close());
    EXPECT_EQ(read_file(path), "");
}

TEST(TextFile, CreateNewRefusesAnExistingFileAndSetsThePermissionBitsGiven) {
    ScratchDir dir;
    std::string path = dir.path("new.txt");
    write_file(path, "keep\r\n");
    TextFile out;
    EXPECT_FALSE(out.create_new(AT_FDCWD, path.c_str(), 0600));
    EXPECT_EQ(read_file(path), "keep\r\n");

    std::string fresh = dir.path("fresh.txt");
    // The strict mask would turn 0644 into 0600; the result below shows that the bits given win
    // over it, while the set-user-ID bit of 04644 is left out. The mask belongs to the whole
    // process and is put back before the assertion, which could leave the test early.
    mode_t old_mask = umask(077);
    bool created = out.create_new(AT_FDCWD, fresh.c_str(), 04644);
    umask(old_mask);
    ASSERT_TRUE(created);
    EXPECT_TRUE(out.write("x\n", 2));
    EXPECT_TRUE(out.close());
    struct stat info;
    ASSERT_EQ(stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    EXPECT_EQ(read_file(fresh), "x\n");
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
    // After the failed opens the same object must count as closed, and each operation on it must
    // fail with its ordinary result.
    EXPECT_FALSE(f.is_open());
    char buf[8];
    EXPECT_EQ(f.gets(buf, sizeof buf), nullptr);
    EXPECT_FALSE(f.write("x", 1));
    EXPECT_TRUE(f.peek().empty());
    EXPECT_FALSE(f.setpos(0));
}

// /dev/full accepts an open but fails writes with ENOSPC. Up to about 1 MB is offered, so that the
// buffer has to be flushed within the loop. Once a write has failed the error stays: even five
// more bytes, sync and close report failure.
TEST(TextFile, AFailedWriteIsReportedWithItsReasonByWriteSyncAndClose) {
    TextFile out;
    ASSERT_TRUE(out.open("/dev/full", "wt"));
    std::string line(1000, 'x');
    line += '\n';
    bool all_ok = true;
    for (int k = 0; k < 1000 && all_ok; ++k) all_ok = out.write(line.data(), line.size());
    EXPECT_FALSE(all_ok);
    EXPECT_EQ(out.error(), ENOSPC);
    EXPECT_FALSE(out.write("more\n", 5));
    EXPECT_FALSE(out.sync());
    EXPECT_FALSE(out.close());
}

// A short text can seem written until close flushes it, so the result of close has to be checked
// as well.
TEST(TextFile, AFailureFoundOnlyAtCloseIsReported) {
    TextFile out;
    ASSERT_TRUE(out.open("/dev/full", "wt"));
    EXPECT_TRUE(out.write("short\n", 6));  // still in the buffer
    EXPECT_FALSE(out.close());
}

// A file opened with "rt" refuses write, and one opened with "wt" refuses gets and setpos.
TEST(TextFile, WrongDirectionIsRefused) {
    ScratchDir dir;
    std::string path = dir.path("f.txt");
    write_file(path, "a\n");
    TextFile in;
    ASSERT_TRUE(in.open(path.c_str(), "rt"));
    EXPECT_FALSE(in.write("x\n", 2));
    TextFile out;
    ASSERT_TRUE(out.open(dir.path("g.txt").c_str(), "wt"));
    char buf[8];
    EXPECT_EQ(out.gets(buf, sizeof buf), nullptr);
    EXPECT_FALSE(out.setpos(0));
}

}  // namespace
