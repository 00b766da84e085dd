// report.h - the record pass that writes the host report file, LM.NEW and the console lines.
#pragma once

#include "netdir.h"
#include "stream.h"

// The current host name: a HostName, whole, or "Unknown".
constexpr unsigned HOST_NAME_SIZE = longest_text(HOST_NAME) + 1;

// The host report file's name: the current host name and ".MHS".
constexpr unsigned REPORT_NAME_SIZE = HOST_NAME_SIZE - 1 + 4 + 1;

// Puts the name of the host report file for host_name (shorter than HOST_NAME_SIZE)
// into name (REPORT_NAME_SIZE bytes). Every "/", backslash, ":" and control character
// becomes "_", so that a name read from the shared directory file always names a
// file in the current directory.
void report_file_name(const char *host_name, char *name);

// Rewinds NETDIR.TAB (path is its name for messages) and processes every record up
// to the first short read: a host record gives its console line and host block, a
// user record its report line and, unless its FullName begins with "-", its LM.NEW
// line. host_name, shorter than HOST_NAME_SIZE, is the current host name when the
// pass begins. A failed read or write is reported on the console. Returns the exit
// status.
int record_pass(int netdir, const char *path, const char *host_name, Stream *report,
                const char *report_name, Stream *users);

// Reports that the output file name could not be written; returns status.
int write_failed(const char *name, int status);
