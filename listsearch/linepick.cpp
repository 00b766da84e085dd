// linepick.cpp - LINEPICK: prints the lines of a text list that hold a text, blind to case, and its colon lines.
#include "integrity_check.h"
#include "platform.h"
#include "scan_list.h"
#include "search_text.h"
#include "stream.h"
#include "tool.h"

namespace {

// Exit statuses, as README lists them.
enum {
    STATUS_OK = 0,        // searched, or nothing to search, or the list could not be opened
    STATUS_NO_STDOUT = 1, // standard output cannot be written (given as the run ends)
    STATUS_DAMAGED = 2,   // the program file fails its integrity check
    STATUS_USAGE = 9,     // the usage screen was shown
};

void show_usage()
{
    out_printf("%s\n\n", "LINEPICK " TOOLS_VERSION "  Text list search");
    out_printf("LINEPICK  Utility to display text lines that match specified search text\n");
    out_printf("  Syntax:   LINEPICK  SearchText\n");
    out_printf("  Example:  LINEPICK  Kelverton\n");
    out_printf("Quotes around SearchString is acceptable.\n");
    out_printf("SearchString is not case sensitive.\n");
    out_printf("It will look for the specified Search Text in the file specified by\n");
    out_printf("the environment variable  LINEPICK.\n");
    out_printf("Example command to set variable:    SET LINEPICK = H:\\PUBLIC\\INFO\\PHONE.TXT\n");
}

} // namespace

int tool_main(int argc, char **argv)
{
    if (!program_file_intact(sys_program_path())) {
        out_printf("Error:  LINEPICK has been altered or damaged.\n");
        return STATUS_DAMAGED;
    }

    // An argument is searched for whole, however long; only the prompt has a limit.
    char typed[TYPED_TEXT_MAX + 1];
    char *text = typed;
    if (argc == 2) {
        text = argv[1];
        upper_case(text); // the prompt upper-cases what is typed itself
    } else if (!read_search_text(typed)) {
        return STATUS_OK; // standard output has failed: the end of the run reports it
    }

    if (!out_printf("\n"))
        return STATUS_OK;
    if (text[0] == '?' && text[1] == 0) {
        show_usage();
        return STATUS_USAGE;
    }
    if (text[0] != 0)
        scan_list(text);
    return STATUS_OK;
}

int tool_stdout_failed(int status)
{
    err_printf("Error:  Could not write standard output\n");
    // Status 2 also when its message cannot be written, for IF ERRORLEVEL 2.
    return status == STATUS_DAMAGED ? status : STATUS_NO_STDOUT;
}
