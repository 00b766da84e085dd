// report.h - the record pass that writes the host report file, LM.NEW and the console lines.
#pragma once

#include "netdir.h"
#include "stream.h"

// The current host name: a HostName, whole, or "Unknown".
constexpr unsigned HOST_NAME_SIZE = longest_text(HOST_NAME) + 1;

// The host report file's name: the current host name and ".MHS".
constexpr unsigned REPORT_NAME_SIZE = HOST_NAME_SIZE - 1 + 4 + 1;

// Puts the current host name that the record pass begins with into host_name
// (HOST_NAME_SIZE bytes): the HostName of the first record of NETDIR.TAB when that
// is a host record, else "Unknown".
void first_host_name(const unsigned char *first, char *host_name);

// Puts the name of the host report file for host_name (shorter than HOST_NAME_SIZE)
// into name (REPORT_NAME_SIZE bytes). Every "/", backslash, ":" and control character
// becomes "_", so that a name read from the shared directory file always names a
// file in the current directory.
void report_file_name(const char *host_name, char *name);

// The least buffer size of the output streams that record_pass writes: each line is
// put together in the stream's buffer, with room for a CR before each LF (report.cpp).
constexpr unsigned PASS_BUFFER_SIZE = 1072;

// How the record pass ended.
enum PassEnd : unsigned char {
    PASS_DONE,         // every record up to the end of the file was processed
    PASS_READ_FAILED,  // a read of NETDIR.TAB failed
    PASS_WRITE_FAILED, // a write of the host report file or of LM.NEW failed
};

// Processes every record of NETDIR.TAB from its first on, up to the end of the
// file or the first failure: a host record gives its console line and host block,
// a user record its report line and, unless its FullName begins with "-", its
// LM.NEW line. host_name, shorter than HOST_NAME_SIZE, is the current host name
// when the pass begins. Prints no message.
PassEnd record_pass(int netdir, const char *host_name, Stream *report, Stream *users);
