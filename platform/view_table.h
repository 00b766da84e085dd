// view_table.h - the views of files that sys_map made and sys_unmap has not yet
// undone, on the systems that map files: their fault handlers ask it whether a
// byte that could not be read lies in one of them.
#pragma once

// Whether another view can be taken in (the scan holds one at a time).
bool view_room();
void view_add(const unsigned char *at, unsigned n);
void view_remove(const unsigned char *at);
// Whether address lies in a view; safe in a signal handler.
bool view_holds(const void *address);
