// stamp.cpp - build tool: writes the integrity stamp into a linked LINEPICK program file, in place.
//
// Usage: stamp FILE. Finds the stamp record by its marker, sets the stamped flag and
// writes the CRC-32 of the whole file, taken with the 4 value bytes as zero. Fails
// when the marker is missing or occurs more than once.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "crc32.h"
#include "stamp_record.h"

namespace {

int fail(const char *path, const char *what)
{
    fprintf(stderr, "stamp: %s: %s\n", path, what);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: stamp FILE\n");
        return 2;
    }
    const char *path = argv[1];
    FILE *f = fopen(path, "r+b");
    if (f == nullptr)
        return fail(path, "cannot open");
    std::vector<unsigned char> data;
    unsigned char block[65536];
    size_t got;
    while ((got = fread(block, 1, sizeof block, f)) > 0)
        data.insert(data.end(), block, block + got);
    if (ferror(f)) {
        fclose(f);
        return fail(path, "cannot read");
    }

    static const unsigned char marker[STAMP_MARKER_SIZE] = {STAMP_MARKER_BYTES};
    size_t at = 0;
    int count = 0;
    for (size_t i = 0; i + STAMP_RECORD_SIZE <= data.size(); i++)
        if (memcmp(&data[i], marker, sizeof marker) == 0) {
            at = i;
            count++;
        }
    if (count != 1) {
        fclose(f);
        return fail(path, count == 0 ? "no stamp record" : "stamp marker occurs more than once");
    }

    unsigned char *record = &data[at];
    record[STAMP_FLAG_OFFSET] = STAMP_STAMPED;
    memset(record + STAMP_VALUE_OFFSET, 0, 4);
    uint32_t crc = CRC32_START;
    for (unsigned char byte : data)
        crc = crc32_add(crc, byte);
    crc = crc32_result(crc);
    for (int i = 0; i < 4; i++)
        record[STAMP_VALUE_OFFSET + i] = static_cast<unsigned char>(crc >> (8 * i));

    if (fseek(f, static_cast<long>(at + STAMP_FLAG_OFFSET), SEEK_SET) != 0 ||
        fwrite(record + STAMP_FLAG_OFFSET, 1, 5, f) != 5 || fclose(f) != 0)
        return fail(path, "cannot write");
    return 0;
}
