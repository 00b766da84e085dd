// netdir.h - the records of the MHS directory file NETDIR.TAB and their reader.
#pragma once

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

// The working copy of one record: the bytes read and a zero byte behind them, so
// that a text field without a zero byte of its own ends at the end of the record.
struct DirectoryRecord {
    unsigned char bytes[RECORD_SIZE + 1];
};

// A text field runs on into the fields behind it up to byte 127 at the latest, so
// the text at offset holds at most this many characters.
constexpr unsigned longest_text(unsigned offset)
{
    return RECORD_SIZE - offset;
}

// Opens NETDIR.TAB for reading, letting other users of the network read and write
// it meanwhile. Returns the handle, or NO_HANDLE.
int netdir_open(const char *path);

// Reads the next record into r and sets r->bytes[RECORD_SIZE] to zero whatever the
// count. Returns the count read (RECORD_SIZE for a whole record, less at the end of
// the file), or -1 on a read failure.
int netdir_read(int handle, DirectoryRecord *r);

// For a pass that reads every record once: the whole records that follow in the
// reader's block, where they lie, *count of them (at least one), valid until the
// next read from the file. No zero byte of the reader's stands behind them: a text
// ends at the end of its record at the latest. Returns nullptr when fewer than
// RECORD_SIZE bytes are left (the end of the file, or a failed read: *failed
// tells which).
const unsigned char *netdir_next_records(int handle, unsigned *count, bool *failed);

// Sets the position back to the first record. Returns false on a failure.
bool netdir_rewind(int handle);

// Closes the file; a failure to close a file that was only read loses nothing.
void netdir_close(int handle);

// Field access by offset. A text runs from its offset to the first zero byte.
unsigned record_type(const DirectoryRecord *r);
const char *field_text(const DirectoryRecord *r, unsigned offset);
unsigned field_u8(const DirectoryRecord *r, unsigned offset);
int field_s8(const DirectoryRecord *r, unsigned offset);
unsigned field_u16(const DirectoryRecord *r, unsigned offset);
int field_s16(const DirectoryRecord *r, unsigned offset);
