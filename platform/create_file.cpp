// create_file.cpp - sys_create, the same on every system: the output open, then the emptying.
#include "platform.h"

int sys_create(const char *path)
{
    int handle = sys_open_output(path);
    if (handle != NO_HANDLE && !sys_empty_file(handle)) {
        sys_close(handle);
        return NO_HANDLE;
    }
    return handle;
}
