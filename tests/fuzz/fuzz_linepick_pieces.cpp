// fuzz_linepick_pieces.cpp - LINEPICK's piece reader and printer over arbitrary list bytes and
// read sizes, against a naive model: the list read one character at a time, cut into pieces
// of at most 249 characters, each printed when it holds the text or begins with ":".
//
// Input: buffer size (2 bytes; 2 to 4096), mode (1 byte: bit 0 reads from a pipe,
// bit 1 upper-cases the text first), a seed (2 bytes) for the pipe's chunk sizes, the
// text's length (1 byte; 1 to 8) and the text (zero bytes become "A"), then the list.
#include <stddef.h>
#include <stdint.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "scan_list.h"
#include "search_text.h"
#include "stream.h"

namespace {

// The pieces the list reads as: up to PIECE_MAX characters, the first LF included.
std::vector<std::string> naive_pieces(const std::string &text)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        piece += c;
        if (c == '\n' || piece.size() == PIECE_MAX) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

bool naive_contains(const std::string &line, const std::string &text)
{
    for (size_t p = 0; p + text.size() <= line.size(); p++) {
        size_t i = 0;
        while (i < text.size() &&
               (line[p + i] == text[i] ||
                (static_cast<signed char>(line[p + i]) > 96 && line[p + i] == text[i] + 32)))
            i++;
        if (i == text.size())
            return true;
    }
    return false;
}

// What standard output receives: each piece as a string (it ends at a zero byte)
// when it holds the text or begins with a colon, line ends written as CR LF.
std::string naive_output(const std::string &list, const std::string &text)
{
    std::string printed;
    for (const std::string &piece : naive_pieces(naive_dos_text(list))) {
        std::string line = piece.substr(0, piece.find('\0'));
        if ((!line.empty() && naive_contains(line, text)) || (!line.empty() && line[0] == ':'))
            printed += line;
    }
    return naive_dos_written(printed);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in{data, size};
    unsigned buf_size = 2 + in.take_u16() % 4095;
    unsigned mode = in.take_byte();
    FuzzRandom random{in.take_u16()};
    unsigned text_len = 1 + in.take_byte() % 8;
    std::string text = in.take_text(text_len);
    if (mode & 2)
        upper_case(text.data());
    std::string list = in.rest();

    fuzz_capture_start();
    auto *buf = static_cast<unsigned char *>(std::malloc(buf_size));
    Stream s;
    ChunkedPipe pipe;
    fuzz_stream_open(&s, buf, buf_size, list, mode & 1, &pipe, &random, 1000, 300, "list");

    fuzz_check(print_matching_pieces(&s, text.c_str()),
               "print_matching_pieces reports a read failure");
    if (mode & 1)
        fuzz_pipe_finish(&pipe);
    else
        stream_close(&s);
    std::free(buf);
    fuzz_check(fuzz_capture_end() == naive_output(list, text), "printed bytes differ");
    return 0;
}
