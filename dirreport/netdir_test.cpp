// netdir_test.cpp - unit tests of the NETDIR.TAB record reader and field decoding.
#include "netdir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>

#include "platform.h"
#include "scratch_dir.h"

namespace {

class RecordReader : public ScratchDirTest {};

std::string zeros()
{
    return std::string(RECORD_SIZE, '\0');
}

// A field's text as the decoder gives it.
std::string text_of(const std::string &record, unsigned offset)
{
    Text t = field_text(reinterpret_cast<const unsigned char *>(record.data()), offset);
    return std::string(t.text, t.n);
}

const unsigned char *bytes(const std::string &record)
{
    return reinterpret_cast<const unsigned char *>(record.data());
}

TEST(FieldDecoding, IntegersAreLittleEndianWithTheirSign)
{
    struct Row {
        unsigned char smf, port_lo, port_hi, speed_lo, speed_hi;
        int smf_value, port_value;
        unsigned speed_value;
    };
    const Row rows[] = {
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, -1, -1, 65535},
        {0x80, 0x00, 0x80, 0x34, 0x12, -128, -32768, 0x1234},
        {0x7F, 0xFF, 0x7F, 0x00, 0x00, 127, 32767, 0},
    };
    for (const Row &row : rows) {
        std::string b = zeros();
        b[SMF_VERSION] = static_cast<char>(row.smf);
        b[MODEM_PORT] = static_cast<char>(row.port_lo);
        b[MODEM_PORT + 1] = static_cast<char>(row.port_hi);
        b[MODEM_SPEED] = static_cast<char>(row.speed_lo);
        b[MODEM_SPEED + 1] = static_cast<char>(row.speed_hi);
        b[HOST_TYPE] = '\xC8';
        EXPECT_EQ(field_s8(bytes(b), SMF_VERSION), row.smf_value);
        EXPECT_EQ(field_s16(bytes(b), MODEM_PORT), row.port_value);
        EXPECT_EQ(field_u16(bytes(b), MODEM_SPEED), row.speed_value);
        EXPECT_EQ(field_u8(bytes(b), HOST_TYPE), 200u);
    }
}

TEST(FieldDecoding, TextEndsAtItsZeroByte)
{
    std::string b = zeros();
    b[0] = static_cast<char>(LOCAL_USER_RECORD);
    b.replace(USER_NAME, 5, "KRAUS");
    b.replace(FULL_NAME, 9, "Ann Kraus");
    EXPECT_EQ(record_type(bytes(b)), LOCAL_USER_RECORD);
    EXPECT_EQ(text_of(b, USER_NAME), "KRAUS");
    EXPECT_EQ(text_of(b, FULL_NAME), "Ann Kraus");
    EXPECT_EQ(text_of(b, USER_HOST), "");
}

TEST(FieldDecoding, TextThatFillsItsRoomRunsOnIntoTheNextField)
{
    std::string b = zeros();
    b.replace(HOST_NAME, 19, "ABCDEFGHIJKLMNOPQRS");
    b.replace(HOST_DESC, 4, "Desc");
    EXPECT_EQ(text_of(b, HOST_NAME), "ABCDEFGHIJKLMNOPQRSDesc");
    EXPECT_EQ(text_of(b, HOST_DESC), "Desc");
}

// Records lie side by side in the reader's block: a text without a zero byte
// ends at the end of its record, before the next record's bytes.
TEST(FieldDecoding, TextRunsOnToTheEndOfTheRecordAndNoFurther)
{
    std::string b = std::string(RECORD_SIZE, 'x') + std::string(RECORD_SIZE, 'y');
    for (unsigned offset : {USER_NAME, FULL_NAME, USER_HOST, HOST_NAME, WORK_GROUP, 127u})
        EXPECT_EQ(text_of(b, offset), std::string(longest_text(offset), 'x')) << offset;
}

// Eight bytes are looked at at once on 64-bit hosts: the zero byte is found at
// every place within a word, also behind bytes a word test could mistake for it.
TEST(FieldDecoding, ZeroByteAtEveryPlace)
{
    for (const char *around : {"x", "\x01", "\x80", "\x81", "\xff"}) {
        for (unsigned end = FULL_NAME; end < RECORD_SIZE; end++) {
            std::string b = std::string(RECORD_SIZE, around[0]) + std::string(RECORD_SIZE, 'y');
            b[end] = 0;
            EXPECT_EQ(text_of(b, FULL_NAME).size(), end - FULL_NAME) << end;
        }
    }
}

// All the whole records that netdir_next_records hands out up to its end, joined.
// Each time, whether an LF lies among them must be told right.
std::string records_in_place(int h, bool *failed)
{
    std::string joined;
    Records records;
    while (netdir_next_records(h, &records, failed)) {
        EXPECT_GE(records.count, 1u);
        std::string run(reinterpret_cast<const char *>(records.first), records.count * RECORD_SIZE);
        EXPECT_EQ(records.lf, run.find('\n') != std::string::npos);
        joined += run;
    }
    return joined;
}

TEST_F(RecordReader, HandsOutWholeRecordsAndPassesOverTheTrailingPiece)
{
    std::string content;
    for (char c : {'a', '\n', 'c'})
        content += std::string(RECORD_SIZE, c);
    for (unsigned trailing : {0u, 1u, 44u, RECORD_SIZE - 1}) {
        int h =
            netdir_open(write_file("netdir_run.tab", content + std::string(trailing, 'z')).c_str());
        ASSERT_NE(h, NO_HANDLE);
        bool failed = true;
        EXPECT_EQ(records_in_place(h, &failed), content) << trailing;
        EXPECT_FALSE(failed);
        Records records;
        EXPECT_FALSE(netdir_next_records(h, &records, &failed));
        EXPECT_FALSE(failed);
        netdir_close(h);
    }
}

TEST_F(RecordReader, TheFirstRecordStaysTheFirstOfThePass)
{
    std::string content = std::string(RECORD_SIZE, 'a') + std::string(RECORD_SIZE, 'b');
    int h = netdir_open(write_file("netdir_two.tab", content).c_str());
    ASSERT_NE(h, NO_HANDLE);
    bool failed = true;
    const unsigned char *first = netdir_first_record(h, &failed);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(first), RECORD_SIZE),
              content.substr(0, RECORD_SIZE));
    EXPECT_EQ(records_in_place(h, &failed), content);
    EXPECT_FALSE(failed);
    netdir_close(h);
}

TEST_F(RecordReader, ShortFilesHoldNoFirstRecord)
{
    for (unsigned size : {0u, 100u, 127u}) {
        int h = netdir_open(write_file("netdir_short.tab", std::string(size, 'z')).c_str());
        ASSERT_NE(h, NO_HANDLE);
        bool failed = true;
        EXPECT_EQ(netdir_first_record(h, &failed), nullptr) << size;
        EXPECT_FALSE(failed);
        netdir_close(h);
    }
}

TEST_F(RecordReader, AFailedReadIsNotTheEndOfTheFile)
{
    // A handle open for writing only cannot be read.
    int h = sys_create(path("wo.tab").c_str());
    ASSERT_NE(h, NO_HANDLE);
    bool failed = false;
    EXPECT_EQ(netdir_first_record(h, &failed), nullptr);
    EXPECT_TRUE(failed);
    Records records;
    failed = false;
    EXPECT_FALSE(netdir_next_records(h, &records, &failed));
    EXPECT_TRUE(failed);
    netdir_close(h);
}

// A pipe cannot be rewound: its first record, read in two pieces, is handed out
// again by the pass, followed by the rest, and nothing is read twice.
TEST_F(RecordReader, APipeIsReadOnce)
{
    std::string content;
    for (char c : {'a', 'b', 'c', 'd'})
        content += std::string(RECORD_SIZE, c);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([&] {
        for (size_t at = 0; at < content.size();) {
            size_t n = at == 0 ? 100 : content.size() - at;
            EXPECT_EQ(write(fds[1], content.data() + at, n), static_cast<ssize_t>(n));
            at += n;
            usleep(10000);
        }
        close(fds[1]);
    });
    bool failed = true;
    const unsigned char *first = netdir_first_record(fds[0], &failed);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0], 'a');
    EXPECT_EQ(first[RECORD_SIZE - 1], 'a');
    EXPECT_EQ(records_in_place(fds[0], &failed), content);
    EXPECT_FALSE(failed);
    writer.join();
    netdir_close(fds[0]);
}

TEST_F(RecordReader, MissingFileDoesNotOpen)
{
    EXPECT_EQ(netdir_open(path("no_such_dir/NETDIR.TAB").c_str()), NO_HANDLE);
}

} // namespace
