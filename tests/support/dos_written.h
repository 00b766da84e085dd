// dos_written.h - test helper: text as a DOS text stream writes it, for the expectations
// of unit tests and fuzz targets.
#pragma once

#include <string>

// Every LF becomes CR LF; nothing else changes.
inline std::string naive_dos_written(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}
