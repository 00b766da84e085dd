// netdir_test.cpp - unit tests of the NETDIR.TAB record reader and field decoding.
#include "netdir.h"

#include <gtest/gtest.h>

#include <string>

#include "platform.h"
#include "scratch_dir.h"

namespace {

class NetdirTest : public ScratchDirTest {
  protected:
    // A record read from a file as TABSCAN reads it, so that byte 128 is the reader's zero.
    DirectoryRecord read_one(const std::string &bytes) const
    {
        EXPECT_EQ(bytes.size(), RECORD_SIZE);
        int h = netdir_open(write_file("netdir_one.tab", bytes).c_str());
        EXPECT_NE(h, NO_HANDLE);
        DirectoryRecord r;
        EXPECT_EQ(netdir_read(h, &r), static_cast<int>(RECORD_SIZE));
        netdir_close(h);
        return r;
    }
};

class FieldDecoding : public NetdirTest {};
class RecordReader : public NetdirTest {};

std::string zeros()
{
    return std::string(RECORD_SIZE, '\0');
}

TEST_F(FieldDecoding, IntegersAreLittleEndianWithTheirSign)
{
    std::string b = zeros();
    b[SMF_VERSION] = '\xFF';
    b[MODEM_PORT] = '\xFF';
    b[MODEM_PORT + 1] = '\xFF';
    b[MODEM_SPEED] = '\xFF';
    b[MODEM_SPEED + 1] = '\xFF';
    b[HOST_TYPE] = '\xC8';
    DirectoryRecord r = read_one(b);
    EXPECT_EQ(field_s8(&r, SMF_VERSION), -1);
    EXPECT_EQ(field_s16(&r, MODEM_PORT), -1);
    EXPECT_EQ(field_u16(&r, MODEM_SPEED), 65535u);
    EXPECT_EQ(field_u8(&r, HOST_TYPE), 200u);

    b[SMF_VERSION] = '\x80';
    b[MODEM_PORT] = '\x00';
    b[MODEM_PORT + 1] = '\x80';
    b[MODEM_SPEED] = '\x34';
    b[MODEM_SPEED + 1] = '\x12';
    r = read_one(b);
    EXPECT_EQ(field_s8(&r, SMF_VERSION), -128);
    EXPECT_EQ(field_s16(&r, MODEM_PORT), -32768);
    EXPECT_EQ(field_u16(&r, MODEM_SPEED), 0x1234u);

    b[SMF_VERSION] = '\x7F';
    b[MODEM_PORT] = '\xFF';
    b[MODEM_PORT + 1] = '\x7F';
    r = read_one(b);
    EXPECT_EQ(field_s8(&r, SMF_VERSION), 127);
    EXPECT_EQ(field_s16(&r, MODEM_PORT), 32767);
}

TEST_F(FieldDecoding, TextEndsAtItsZeroByte)
{
    std::string b = zeros();
    b[0] = static_cast<char>(LOCAL_USER_RECORD);
    b.replace(USER_NAME, 5, "KRAUS");
    b.replace(FULL_NAME, 9, "Ann Kraus");
    DirectoryRecord r = read_one(b);
    EXPECT_EQ(record_type(&r), LOCAL_USER_RECORD);
    EXPECT_STREQ(field_text(&r, USER_NAME), "KRAUS");
    EXPECT_STREQ(field_text(&r, FULL_NAME), "Ann Kraus");
}

TEST_F(FieldDecoding, TextThatFillsItsRoomRunsOnIntoTheNextField)
{
    std::string b = zeros();
    b.replace(HOST_NAME, 19, "ABCDEFGHIJKLMNOPQRS");
    b.replace(HOST_DESC, 4, "Desc");
    DirectoryRecord r = read_one(b);
    EXPECT_STREQ(field_text(&r, HOST_NAME), "ABCDEFGHIJKLMNOPQRSDesc");
    EXPECT_STREQ(field_text(&r, HOST_DESC), "Desc");
}

TEST_F(FieldDecoding, TextRunsOnToTheEndOfTheRecordAndNoFurther)
{
    std::string b(RECORD_SIZE, 'x');
    b[0] = static_cast<char>(REMOTE_USER_RECORD);
    DirectoryRecord r = read_one(b);
    EXPECT_EQ(std::string(field_text(&r, USER_NAME)), std::string(longest_text(USER_NAME), 'x'));
    EXPECT_EQ(std::string(field_text(&r, FULL_NAME)).size(), 118u);
    EXPECT_EQ(std::string(field_text(&r, USER_HOST)).size(), 93u);
    EXPECT_EQ(std::string(field_text(&r, HOST_NAME)).size(), 126u);
    EXPECT_EQ(std::string(field_text(&r, WORK_GROUP)).size(), 10u);
}

TEST_F(RecordReader, ReadsWholeRecordsThenTheTrailingPiece)
{
    std::string content =
        std::string(RECORD_SIZE, 'a') + std::string(RECORD_SIZE, 'b') + std::string(44, 'c');
    int h = netdir_open(write_file("netdir_300.tab", content).c_str());
    ASSERT_NE(h, NO_HANDLE);
    DirectoryRecord r;
    for (int expected : {128, 128, 44, 0, 0}) {
        for (unsigned char &byte : r.bytes)
            byte = 0xFF;
        EXPECT_EQ(netdir_read(h, &r), expected);
        EXPECT_EQ(r.bytes[RECORD_SIZE], 0) << "after a read of " << expected;
    }
    ASSERT_TRUE(netdir_rewind(h));
    EXPECT_EQ(netdir_read(h, &r), 128);
    EXPECT_EQ(r.bytes[0], 'a');
    netdir_close(h);
}

TEST_F(RecordReader, ShortFilesHoldNoRecord)
{
    for (unsigned size : {0u, 100u, 127u}) {
        int h = netdir_open(write_file("netdir_short.tab", std::string(size, 'z')).c_str());
        ASSERT_NE(h, NO_HANDLE);
        DirectoryRecord r;
        EXPECT_EQ(netdir_read(h, &r), static_cast<int>(size));
        netdir_close(h);
    }
}

TEST_F(RecordReader, AFailedReadIsNotTheEndOfTheFile)
{
    // A handle open for writing only cannot be read.
    int h = sys_create(path("wo.tab").c_str());
    ASSERT_NE(h, NO_HANDLE);
    DirectoryRecord r;
    EXPECT_EQ(netdir_read(h, &r), -1);
    EXPECT_EQ(r.bytes[RECORD_SIZE], 0);
    netdir_close(h);
}

// All the whole records that netdir_next_records hands out up to its end, joined.
std::string records_in_place(int h, bool *failed)
{
    std::string joined;
    unsigned count = 0;
    while (const unsigned char *records = netdir_next_records(h, &count, failed)) {
        EXPECT_GE(count, 1u);
        joined.append(reinterpret_cast<const char *>(records), count * RECORD_SIZE);
    }
    return joined;
}

TEST_F(RecordReader, HandsOutWholeRecordsInPlaceAndLeavesTheTrailingPiece)
{
    std::string content;
    for (char c : {'a', 'b', 'c'})
        content += std::string(RECORD_SIZE, c);
    for (unsigned trailing : {0u, 1u, 44u, RECORD_SIZE - 1}) {
        int h =
            netdir_open(write_file("netdir_run.tab", content + std::string(trailing, 'z')).c_str());
        ASSERT_NE(h, NO_HANDLE);
        bool failed = true;
        EXPECT_EQ(records_in_place(h, &failed), content) << trailing;
        EXPECT_FALSE(failed);
        unsigned count = 0;
        EXPECT_EQ(netdir_next_records(h, &count, &failed), nullptr);
        EXPECT_FALSE(failed);
        netdir_close(h);
    }
}

TEST_F(RecordReader, RecordsInPlaceFollowTheFirstRecordAndStartAgainAfterARewind)
{
    std::string content = std::string(RECORD_SIZE, 'a') + std::string(RECORD_SIZE, 'b');
    int h = netdir_open(write_file("netdir_two.tab", content).c_str());
    ASSERT_NE(h, NO_HANDLE);
    DirectoryRecord r;
    ASSERT_EQ(netdir_read(h, &r), static_cast<int>(RECORD_SIZE));
    bool failed = true;
    EXPECT_EQ(records_in_place(h, &failed), content.substr(RECORD_SIZE));
    ASSERT_TRUE(netdir_rewind(h));
    EXPECT_EQ(records_in_place(h, &failed), content);
    EXPECT_FALSE(failed);
    netdir_close(h);
}

TEST_F(RecordReader, RecordsInPlaceTellAFailedReadFromTheEnd)
{
    int h = sys_create(path("wo.tab").c_str());
    ASSERT_NE(h, NO_HANDLE);
    unsigned count = 7;
    bool failed = false;
    EXPECT_EQ(netdir_next_records(h, &count, &failed), nullptr);
    EXPECT_TRUE(failed);
    netdir_close(h);
}

TEST_F(RecordReader, MissingFileDoesNotOpen)
{
    EXPECT_EQ(netdir_open(path("no_such_dir/NETDIR.TAB").c_str()), NO_HANDLE);
}

} // namespace
