// tool.h - what each program's start-up calls of its tool, and what the tool defines.
#pragma once

// The run from its start to its exit status; standard output is set up.
int tool_main(int argc, char **argv);

// Standard output could not be written: reports it on standard error and returns
// the status the run ends with, given the status of the run.
int tool_stdout_failed(int status);
