// end_run.h - the end of every run, on every system.
#pragma once

// Writes out every stream still open, standard output last, and ends the process
// with the status. When standard output could not be written, a pipe whose
// reader has gone ends the run quietly, with the status as given; any other
// failure goes to the tool, which reports it and gives the status to end with.
[[noreturn]] void end_run(int status);
