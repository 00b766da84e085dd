// netdir.cpp - the NETDIR.TAB record reader and field access.
#include "netdir.h"

#include <stdint.h>

#include "platform.h"

int netdir_open(const char *path)
{
    return sys_open_read(path);
}

int netdir_read(int handle, DirectoryRecord *r)
{
    // A system may hand over a record in pieces; only the end of the file or a
    // failure makes a record short.
    unsigned got = 0;
    int n = 0;
    while (got < RECORD_SIZE) {
        n = sys_read(handle, r->bytes + got, RECORD_SIZE - got);
        if (n <= 0)
            break;
        got += static_cast<unsigned>(n);
    }
    r->bytes[RECORD_SIZE] = 0;
    return n < 0 ? -1 : static_cast<int>(got);
}

bool netdir_rewind(int handle)
{
    return sys_rewind(handle);
}

void netdir_close(int handle)
{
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
