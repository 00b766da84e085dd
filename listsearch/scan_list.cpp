// scan_list.cpp - the list scan: prints the list lines that hold the search text, and colon lines.
#include "scan_list.h"

#include "list_scans.h"
#include "platform.h"

void scan_list(const char *text)
{
    const char *path = sys_getenv("LINEPICK");
    if (path == nullptr)
        path = "C:\\@@UTL\\PHONE.TXT";
    int handle = sys_open_read(path);
    if (handle == NO_HANDLE) {
        out_printf("Error:  Could not open %s\n", path);
        return;
    }
    // Nothing is written to the list, so its close cannot lose anything.
    bool read_ok = scan_open_list(handle, text);
    sys_close(handle);
    if (!read_ok)
        out_printf("Error:  Could not read %s\n", path);
}
