// piece_reader.cpp - the piece reader: the list read through the DOS stream, a piece at a time.
#include "piece_reader.h"

#include "find_text.h"

bool print_matching_pieces(Stream *list, const char *text)
{
    char piece[PIECE_MAX + 1];
    while (stream_gets(list, piece, sizeof piece) > 0)
        if ((find_text(piece, text) > 0 || piece[0] == ':') && !out_printf("%s", piece))
            return true; // standard output has failed: the end of the run reports it
    return !stream_failed(list);
}
