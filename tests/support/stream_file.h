// stream_file.h - a text stream for reading on an existing file, for tests and benchmarks.
#pragma once

#include "platform.h"
#include "stream.h"

// Opens path and attaches a reading stream with the caller's buffer (at least 2
// bytes). Returns false when the file cannot be opened.
inline bool stream_open(Stream *s, const char *path, unsigned char *buf, unsigned size)
{
    int handle = sys_open_read(path);
    if (handle == NO_HANDLE)
        return false;
    stream_attach(s, handle, false, buf, size);
    return true;
}
