// dos_chars.h - the characters that give DOS text its form.
#pragma once

// A line ends with CR LF; the first Ctrl-Z ends the text.
constexpr unsigned char CR = '\r';
constexpr unsigned char LF = '\n';
constexpr unsigned char CTRL_Z = 26;
