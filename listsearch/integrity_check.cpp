// integrity_check.cpp - LINEPICK's check of its own program file against the stamp written at build time.
#include "integrity_check.h"

#include "bytes.h"
#include "crc32.h"
#include "platform.h"
#include "stamp_record.h"

namespace {

// The program file is read in blocks of this many bytes.
constexpr unsigned READ_SIZE = 4096;

} // namespace

// The record as the program is linked; the stamp tool finds it in the file and
// fills it in. Volatile, so that the compiler keeps it in the data as it stands
// and reads the marker from it rather than from a copy of its own.
volatile unsigned char program_stamp[STAMP_RECORD_SIZE] = {STAMP_MARKER_BYTES, STAMP_UNSTAMPED};

bool program_file_intact(const char *path)
{
    if (path == nullptr)
        return false;
    int handle = sys_open_read(path);
    if (handle == NO_HANDLE)
        return false;

    unsigned char marker[STAMP_MARKER_SIZE];
    for (unsigned i = 0; i < STAMP_MARKER_SIZE; i++)
        marker[i] = program_stamp[i];

    // One pass: the checksum runs over every byte while the record is looked for,
    // with the 4 value bytes taken as zero once the marker has been seen. The
    // marker's first byte occurs nowhere else, so the bytes up to it are added
    // in one stretch, and only the record's are looked at one by one.
    uint32_t crc = CRC32_START;
    unsigned seen = 0; // bytes of the record met so far
    unsigned char flag = STAMP_UNSTAMPED;
    uint32_t stored = 0;
    unsigned char block[READ_SIZE];
    int got;
    while ((got = sys_read(handle, block, sizeof block)) > 0) {
        unsigned n = static_cast<unsigned>(got);
        for (unsigned i = 0; i < n;) {
            if (seen == 0 || seen == STAMP_RECORD_SIZE) {
                const unsigned char *first =
                    seen == 0 ? mem_find(block + i, marker[0], n - i) : nullptr;
                unsigned stretch = first != nullptr ? static_cast<unsigned>(first - block) : n;
                crc = crc32_add_bytes(crc, block + i, stretch - i);
                i = stretch;
                if (i == n)
                    break;
            }
            unsigned char byte = block[i++];
            if (seen < STAMP_MARKER_SIZE) {
                if (byte == marker[seen])
                    seen++;
                else
                    seen = byte == marker[0] ? 1 : 0;
            } else if (seen == STAMP_FLAG_OFFSET) {
                flag = byte;
                seen++;
            } else {
                stored |= static_cast<uint32_t>(byte) << (8 * (seen - STAMP_VALUE_OFFSET));
                byte = 0;
                seen++;
            }
            crc = crc32_add(crc, byte);
        }
    }
    // The handle was only read: its close cannot lose anything.
    sys_close(handle);
    return got == 0 && seen == STAMP_RECORD_SIZE && flag == STAMP_STAMPED &&
           crc32_result(crc) == stored;
}
