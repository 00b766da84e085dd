// netdir.cpp - the NETDIR.TAB record reader and field access.
#include "netdir.h"

#include <stdint.h>

#include "buffer_sizes.h"
#include "bytes.h"
#include "platform.h"

namespace {

// NETDIR.TAB is read a block of records at a time, and records are handed out
// from the block: one system call per block, not per record.
constexpr unsigned BLOCK_SIZE = NETDIR_BLOCK_SIZE;
static_assert(BLOCK_SIZE >= 2 * RECORD_SIZE, "a block holds whole records");

unsigned char block[BLOCK_SIZE];
int block_handle = NO_HANDLE; // the handle the block was read from
unsigned block_pos, block_len;

void drop_block(int handle)
{
    block_handle = handle;
    block_pos = block_len = 0;
}

// Makes the block hold a whole record at block_pos, unless the file ends or a read
// fails first. Returns the last read's count: below zero for a failure.
int fill_block(int handle)
{
    if (handle != block_handle)
        drop_block(handle);
    int n = 0;
    if (block_len - block_pos < RECORD_SIZE) {
        // A system may hand over a record in pieces; only the end of the file or
        // a failure makes a record short.
        unsigned kept = block_len - block_pos;
        for (unsigned i = 0; i < kept; i++)
            block[i] = block[block_pos + i];
        block_pos = 0;
        block_len = kept;
        while (block_len < RECORD_SIZE) {
            n = sys_read(handle, block + block_len, BLOCK_SIZE - block_len);
            if (n <= 0)
                break;
            block_len += static_cast<unsigned>(n);
        }
    }
    return n;
}

} // namespace

int netdir_open(const char *path)
{
    int handle = sys_open_read(path);
    drop_block(handle);
    return handle;
}

int netdir_read(int handle, DirectoryRecord *r)
{
    int n = fill_block(handle);
    unsigned got = block_len - block_pos < RECORD_SIZE ? block_len - block_pos : RECORD_SIZE;
    mem_copy(r->bytes, block + block_pos, got);
    block_pos += got;
    r->bytes[RECORD_SIZE] = 0;
    return n < 0 ? -1 : static_cast<int>(got);
}

const unsigned char *netdir_next_records(int handle, unsigned *count, bool *failed)
{
    int n = fill_block(handle);
    *failed = n < 0;
    unsigned whole = (block_len - block_pos) / RECORD_SIZE;
    *count = whole;
    const unsigned char *records = block + block_pos;
    block_pos += whole * RECORD_SIZE;
    if (whole == 0) {
        block_pos = block_len;
        return nullptr;
    }
    return records;
}

bool netdir_rewind(int handle)
{
    drop_block(handle);
    return sys_rewind(handle);
}

void netdir_close(int handle)
{
    drop_block(NO_HANDLE);
    sys_close(handle);
}

unsigned record_type(const DirectoryRecord *r)
{
    return r->bytes[0];
}

const char *field_text(const DirectoryRecord *r, unsigned offset)
{
    return reinterpret_cast<const char *>(r->bytes + offset);
}

unsigned field_u8(const DirectoryRecord *r, unsigned offset)
{
    return r->bytes[offset];
}

int field_s8(const DirectoryRecord *r, unsigned offset)
{
    return static_cast<int8_t>(r->bytes[offset]);
}

unsigned field_u16(const DirectoryRecord *r, unsigned offset)
{
    return r->bytes[offset] | static_cast<unsigned>(r->bytes[offset + 1]) << 8;
}

int field_s16(const DirectoryRecord *r, unsigned offset)
{
    return static_cast<int16_t>(field_u16(r, offset));
}
