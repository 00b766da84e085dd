// end_run.cpp - the end of every run: the streams written out, standard output's failure handed to the tool.
#include "end_run.h"

#include "platform.h"
#include "stream.h"
#include "tool.h"

void end_run(int status)
{
    streams_write_out();
    if (stream_failed(&std_out) && !stream_reader_gone(&std_out))
        status = tool_stdout_failed(status);
    sys_exit(status);
}
