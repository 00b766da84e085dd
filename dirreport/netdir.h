// netdir.h - the records of the MHS directory file NETDIR.TAB, their reader and their fields.
#pragma once

#include <stdint.h>

constexpr unsigned RECORD_SIZE = 128;

// Byte 0 of every record. Records of any other type are passed over.
constexpr unsigned HOST_RECORD = 0;
constexpr unsigned LOCAL_USER_RECORD = 2;
constexpr unsigned REMOTE_USER_RECORD = 8;

// Field offsets of a host record.
constexpr unsigned HOST_NAME = 2;       // text
constexpr unsigned HOST_DESC = 21;      // text
constexpr unsigned MODEM_TYPE = 64;     // text
constexpr unsigned MODEM_PORT = 73;     // signed 16-bit
constexpr unsigned HOST_TYPE = 88;      // unsigned 8-bit code
constexpr unsigned PRIMARY_HUB = 89;    // text
constexpr unsigned MODEM_SPEED = 98;    // unsigned 16-bit
constexpr unsigned HOST_SERIAL = 100;   // text
constexpr unsigned SMF_VERSION = 117;   // signed 8-bit
constexpr unsigned WORK_GROUP = 118;    // text
constexpr unsigned PASS_THRU_HUB = 127; // flag byte: zero or not

// Field offsets of local and remote user records (all text).
constexpr unsigned USER_NAME = 1;
constexpr unsigned FULL_NAME = 10;
constexpr unsigned USER_HOST = 35; // remote users only: the user's own host

// A text field runs on into the fields behind it up to byte 127 at the latest, so
// the text at offset holds at most this many characters.
constexpr unsigned longest_text(unsigned offset)
{
    return RECORD_SIZE - offset;
}

// Opens NETDIR.TAB for reading, letting other users of the network read and write
// it meanwhile. Returns the handle, or NO_HANDLE.
int netdir_open(const char *path);

// The file is read once, from its start to its end, so that an input that can be
// read only once (a pipe) gives the same records as a file. Records are handed
// out where they lie in the reader's block, valid until the next call; no zero
// byte of the reader's stands behind them, and field_text ends a text at the end
// of its record at the latest.

// The first record, before any netdir_next_records: it stays the first record
// that netdir_next_records hands out, without a second read. Returns nullptr when
// the file holds less than one record or its read fails (*failed tells which).
const unsigned char *netdir_first_record(int handle, bool *failed);

// Whole records handed out where they lie in the reader's block.
struct Records {
    const unsigned char *first;
    unsigned count; // at least one
    bool lf;        // an LF byte lies among them, so a text may hold one
};

// The whole records that follow in the reader's block. Returns false when fewer
// than RECORD_SIZE bytes are left: the end of the file, where a trailing piece
// shorter than a record is passed over, or a failed read (*failed tells which).
bool netdir_next_records(int handle, Records *records, bool *failed);

// Closes the file; a failure to close a file that was only read loses nothing.
void netdir_close(int handle);

// A text field: the bytes from its offset up to its first zero byte, at the
// latest up to the end of the record.
struct Text {
    const char *text;
    unsigned n;
};

inline unsigned record_type(const unsigned char *record)
{
    return record[0];
}

// Inline: the report measures three texts of every record.
inline Text field_text(const unsigned char *record, unsigned offset)
{
    const char *text = reinterpret_cast<const char *>(record + offset);
    // Where words are 64 bits wide and stored low byte first, eight bytes are
    // looked at at once. The lowest bit left in zero is the top bit of the word's
    // first zero byte (a borrow from that byte may mark bytes behind it as well).
    if constexpr (sizeof(void *) >= 8 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        unsigned n = offset;
        for (; n + 8 <= RECORD_SIZE; n += 8) {
            uint64_t word;
            __builtin_memcpy(&word, record + n, 8);
            uint64_t zero = (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
            if (zero != 0)
                return {text, n + static_cast<unsigned>(__builtin_ctzll(zero)) / 8 - offset};
        }
        while (n < RECORD_SIZE && record[n] != 0)
            n++;
        return {text, n - offset};
    } else {
        // Elsewhere memchr itself, on MS-DOS a repeated string instruction: not
        // mem_find, whose call around it made TABSCAN.COM 13 % slower on 2000
        // records (0.526 against 0.466 s), as every text field is measured here.
        const void *zero = __builtin_memchr(text, 0, RECORD_SIZE - offset);
        unsigned end =
            zero != nullptr
                ? static_cast<unsigned>(static_cast<const unsigned char *>(zero) - record)
                : RECORD_SIZE;
        return {text, end - offset};
    }
}

inline unsigned field_u8(const unsigned char *record, unsigned offset)
{
    return record[offset];
}

inline int field_s8(const unsigned char *record, unsigned offset)
{
    return static_cast<int8_t>(record[offset]);
}

// Integers are stored low byte first.
inline unsigned field_u16(const unsigned char *record, unsigned offset)
{
    return record[offset] | static_cast<unsigned>(record[offset + 1]) << 8;
}

inline int field_s16(const unsigned char *record, unsigned offset)
{
    return static_cast<int16_t>(field_u16(record, offset));
}
