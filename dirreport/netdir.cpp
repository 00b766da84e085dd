// netdir.cpp - the NETDIR.TAB record reader.
#include "netdir.h"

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

// Makes the block hold a whole record at block_pos, unless the file ends or a read
// fails first. Returns false on a failed read.
bool fill_block(int handle)
{
    if (handle != block_handle) {
        block_handle = handle;
        block_pos = block_len = 0;
    }
    if (block_len - block_pos >= RECORD_SIZE)
        return true;
    // A system may hand over a record in pieces; only the end of the file or a
    // failure makes a record short.
    unsigned kept = block_len - block_pos;
    for (unsigned i = 0; i < kept; i++)
        block[i] = block[block_pos + i];
    block_pos = 0;
    block_len = kept;
    while (block_len < RECORD_SIZE) {
        int n = sys_read(handle, block + block_len, BLOCK_SIZE - block_len);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        block_len += static_cast<unsigned>(n);
    }
    return true;
}

} // namespace

int netdir_open(const char *path)
{
    int handle = sys_open_read(path);
    block_handle = handle;
    block_pos = block_len = 0;
    return handle;
}

const unsigned char *netdir_first_record(int handle, bool *failed)
{
    *failed = !fill_block(handle);
    return block_len - block_pos >= RECORD_SIZE ? block + block_pos : nullptr;
}

bool netdir_next_records(int handle, Records *records, bool *failed)
{
    *failed = !fill_block(handle);
    unsigned whole = (block_len - block_pos) / RECORD_SIZE;
    if (whole == 0) {
        block_pos = block_len;
        return false;
    }
    records->first = block + block_pos;
    records->count = whole;
    // One search of the block, with the byte helpers' search (a repeated string
    // instruction on MS-DOS), spares the report a search of every line it puts
    // together from these records.
    records->lf = mem_find(records->first, '\n', whole * RECORD_SIZE) != nullptr;
    block_pos += whole * RECORD_SIZE;
    return true;
}

void netdir_close(int handle)
{
    block_handle = NO_HANDLE;
    block_pos = block_len = 0;
    sys_close(handle);
}
