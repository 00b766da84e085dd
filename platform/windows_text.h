// windows_text.h - Windows' UTF-16 texts in the DOS code page, for the Windows start-up and layer.
#pragma once

// Converts length UTF-16 units of text (-1: up to and including its zero) into
// out in the OEM code page, the DOS code page of batch files and the console.
// A character the code page lacks becomes "?", never a look-alike: best-fit
// mapping would turn a full-width quotation mark into a quote that the
// command-line splitter acts on. Returns the bytes stored, 0 on a failure.
int to_dos_code_page(const wchar_t *text, int length, char *out, int size);
