// status.h - the exit statuses of TABSCAN, as batch files test them with ERRORLEVEL.
#pragma once

// When several failures come together, the run ends with the highest of their
// statuses, so that IF ERRORLEVEL 6 holds for a failure of either output file.
enum : int {
    STATUS_DONE = 0,        // the record pass ran to its end and both files were written
    STATUS_NO_STDOUT = 1,   // standard output cannot be written (given as the run ends)
    STATUS_REPORT_FILE = 6, // the host report file cannot be created or written
    STATUS_FAILED = 8,      // MV not set; NETDIR.TAB cannot be opened or read, or is
                            // shorter than one record; LM.NEW cannot be created or written
    STATUS_USAGE = 9,       // the usage screen was shown
};
