// integrity_check_test.cpp - the stamp tool and the start-up check on program files and on made-up ones.
#include "integrity_check.h"

#include <stdlib.h>

#include <string>

#include "capture_output.h"
#include "stamp_record.h"

namespace {

// Taken from the program's record at run time: a copy of the marker in this
// program's data would make two, and the stamp tool would refuse it.
std::string program_marker()
{
    std::string m;
    for (unsigned i = 0; i < STAMP_MARKER_SIZE; i++)
        m.push_back(static_cast<char>(program_stamp[i]));
    return m;
}

const std::string marker = program_marker();
// The record as the linker leaves it: marker, unstamped flag, zero value.
const std::string unstamped_record = marker + std::string(1 + 4, '\0');

class IntegrityTest : public ScratchTest {
  protected:
    int stamp(const std::string &p) const
    {
        std::string cmd = std::string(STAMP_TOOL) + " '" + p + "' 2>/dev/null";
        return system(cmd.c_str());
    }
    // A made-up program file: filler, the record at offset at, more filler.
    std::string program(const std::string &name, size_t at, size_t size) const
    {
        std::string bytes;
        for (size_t i = 0; i < size; i++)
            bytes.push_back(static_cast<char>(i * 7 + 3));
        bytes.replace(at, unstamped_record.size(), unstamped_record);
        return write_file(name, bytes);
    }
    static std::string flipped(std::string bytes, size_t at)
    {
        bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
        return bytes;
    }
};

TEST_F(IntegrityTest, StampedFilePassesAndAnyChangedByteFails)
{
    std::string p = program("PROG", 1000, 3000);
    std::string before = read_file(p);
    EXPECT_FALSE(program_file_intact(p.c_str())) << "unstamped";
    ASSERT_EQ(stamp(p), 0);
    std::string stamped = read_file(p);
    EXPECT_TRUE(program_file_intact(p.c_str()));

    // Only the flag and the value changed.
    ASSERT_EQ(stamped.size(), before.size());
    for (size_t i = 0; i < stamped.size(); i++) {
        if (i < 1000 + STAMP_FLAG_OFFSET || i >= 1000 + STAMP_RECORD_SIZE) {
            ASSERT_EQ(stamped[i], before[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(stamped[1000 + STAMP_FLAG_OFFSET], STAMP_STAMPED);

    const size_t places[] = {0,
                             999,
                             1000,
                             1000 + STAMP_MARKER_SIZE - 1,
                             1000 + STAMP_FLAG_OFFSET,
                             1000 + STAMP_VALUE_OFFSET,
                             1000 + STAMP_RECORD_SIZE - 1,
                             1000 + STAMP_RECORD_SIZE,
                             1500,
                             2999};
    for (size_t at : places) {
        std::string q = write_file("CHANGED", flipped(stamped, at));
        EXPECT_FALSE(program_file_intact(q.c_str())) << "byte " << at << " changed";
    }
    EXPECT_FALSE(program_file_intact(write_file("LONGER", stamped + "x").c_str()));
    EXPECT_FALSE(program_file_intact(write_file("SHORTER", stamped.substr(0, 2999)).c_str()));
    EXPECT_FALSE(program_file_intact(
        write_file("CUT", stamped.substr(0, 1000 + STAMP_RECORD_SIZE - 1)).c_str()));
}

TEST_F(IntegrityTest, RecordAnywhereInTheFile)
{
    // The check reads the file in blocks: the record may straddle an edge between
    // two reads at any of its bytes, begin or end on one, or open or close the file.
    const size_t block = INTEGRITY_READ_SIZE;
    const size_t size = 3 * block;
    const size_t places[] = {0,
                             block - STAMP_RECORD_SIZE,
                             block - STAMP_RECORD_SIZE + 1,
                             block - STAMP_FLAG_OFFSET - 1,
                             block - STAMP_FLAG_OFFSET,
                             block - STAMP_VALUE_OFFSET,
                             block - STAMP_VALUE_OFFSET - 2,
                             block - 1,
                             block,
                             2 * block - STAMP_RECORD_SIZE / 2,
                             size - STAMP_RECORD_SIZE};
    for (size_t at : places) {
        std::string p = program("PROG", at, size);
        ASSERT_EQ(stamp(p), 0) << at;
        EXPECT_TRUE(program_file_intact(p.c_str())) << "record at " << at;
        // The bytes on either side of each edge count like any other.
        std::string stamped = read_file(p);
        for (size_t edge : {block - 1, block, 2 * block - 1, 2 * block, size - 1}) {
            std::string q = write_file("CHANGED", flipped(stamped, edge));
            EXPECT_FALSE(program_file_intact(q.c_str()))
                << "record at " << at << ", byte " << edge << " changed";
        }
    }
}

TEST_F(IntegrityTest, PartialMarkersBeforeTheRecord)
{
    std::string bytes = marker.substr(0, 5) + marker.substr(0, 15) + "\xA5\xA5" +
                        marker.substr(0, 1) + unstamped_record + "tail";
    std::string p = write_file("PROG", bytes);
    ASSERT_EQ(stamp(p), 0);
    EXPECT_TRUE(program_file_intact(p.c_str()));
}

TEST_F(IntegrityTest, StampToolRefusesFilesWithoutOneRecord)
{
    EXPECT_NE(stamp(write_file("NONE", "no record here")), 0);
    EXPECT_NE(stamp(write_file("TWO", unstamped_record + "x" + unstamped_record)), 0);
    EXPECT_NE(stamp(write_file("CUT", unstamped_record.substr(0, STAMP_RECORD_SIZE - 1))), 0);
    EXPECT_NE(stamp(path("MISSING")), 0);
}

TEST_F(IntegrityTest, FilesThatCannotBeChecked)
{
    EXPECT_FALSE(program_file_intact(nullptr));
    EXPECT_FALSE(program_file_intact(path("MISSING").c_str()));
    EXPECT_FALSE(program_file_intact(dir.c_str()));
    EXPECT_FALSE(program_file_intact("/proc/self/mem")) << "opens, but reading fails";
    EXPECT_FALSE(program_file_intact(write_file("EMPTY", "").c_str()));
}

TEST_F(IntegrityTest, ThisTestProgramOnceStamped)
{
    // A real linked program: the check finds the record the compiler left in its data.
    std::string copy = write_file("SELF", read_file("/proc/self/exe"));
    EXPECT_FALSE(program_file_intact(copy.c_str()));
    ASSERT_EQ(stamp(copy), 0);
    EXPECT_TRUE(program_file_intact(copy.c_str()));
}

} // namespace
