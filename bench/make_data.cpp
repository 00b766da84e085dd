// make_data.cpp - writes the benchmark's input files: DOS telephone lists and a NETDIR.TAB.
//
//   make_data list BYTES PATH     a CR LF telephone list of about BYTES bytes
//   make_data wide BYTES PATH     an LF-only list of long lines with accented letters
//   make_data periodic BYTES PATH lines of "ab" again and again, broken by "aa"
//   make_data short BYTES PATH    a CR LF list of short lines, "a" in most of them
//   make_data netdir RECORDS PATH a NETDIR.TAB of RECORDS 128-byte records
//
// The output depends only on the arguments (fixed seed), so runs are comparable.
// In the telephone lists "kraus" is in about 4 % of the lines, "rm " in every line but
// the colon lines, "kraut" and "xyzzy" in none; about 0.2 % of the lines begin with
// ":" and about 0.3 % are longer than 249 characters. The wide list has lines of 60
// to 600 characters (most of them longer than 249) that end in LF alone, with
// accented letters of code page 437 (bytes 128 to 165) in names and words, an "e" in
// every line, "kraus" in about 4 % of the lines and a colon heading in 0.2 %.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

uint64_t rng_state = 0x9E3779B97F4A7C15ull;

uint32_t rnd()
{
    rng_state ^= rng_state << 13;
    rng_state ^= rng_state >> 7;
    rng_state ^= rng_state << 17;
    return static_cast<uint32_t>(rng_state >> 11);
}

unsigned below(unsigned n)
{
    return rnd() % n;
}

template <size_t N>
const char *pick(const char *const (&list)[N])
{
    return list[below(N)];
}

// Surnames and words chosen so that none holds "kraus", "kraut", "xyzzy" or "rm ".
const char *const surnames[] = {
    "Abbott",   "Achterberg", "Albrecht",  "Anderson", "Baker",     "Bauer",   "Becker",
    "Bergmann", "Blum",       "Brandt",    "Braun",    "Busch",     "Carter",  "Clarke",
    "Dietrich", "Dobson",     "Eberhardt", "Ellis",    "Engel",     "Fischer", "Fleming",
    "Frank",    "Friedrich",  "Fuchs",     "Garcia",   "Gibson",    "Graf",    "Gruber",
    "Haas",     "Hahn",       "Hartmann",  "Heinrich", "Hoffmann",  "Hughes",  "Jackson",
    "Jansen",   "Jung",       "Kaiser",    "Keller",   "Kelverton", "Klein",   "Koch",
    "Konrad",   "Kramer",     "Kuhn",      "Lang",     "Lehmann",   "Lorenz",  "Ludwig",
    "Maier",    "Marshall",   "Martin",    "Meyer",    "Moeller",   "Morgan",  "Neumann",
    "Nowak",    "Otto",       "Parker",    "Peters",   "Pohl",      "Quinn",   "Richter",
    "Roberts",  "Roth",       "Sauer",     "Schmid",   "Schneider", "Schulz",  "Schwarz",
    "Simon",    "Sommer",     "Stein",     "Thomas",   "Turner",    "Vogel",   "Wagner",
    "Walker",   "Weber",      "Werner",    "Winkler",  "Wolf",      "Young",   "Ziegler",
    "Zimmer",   "Kowalski",   "Kirchner",  "Knapp"};
const char *const kraus_names[] = {"Kraus", "KRAUS", "Krause", "Krausmann", "Kraushaar"};
const char *const first_names[] = {
    "Anna",  "Bernd", "Carla",  "Dieter", "Eva",    "Frank", "Gisela",  "Heinz", "Ilse", "Jan",
    "Karin", "Lukas", "Maria",  "Niko",   "Olga",   "Paul",  "Queenie", "Rita",  "Sven", "Tina",
    "Uwe",   "Vera",  "Walter", "Xaver",  "Yvonne", "Zoe",   "Mike",    "Sue",   "Tom",  "Liz"};
const char *const departments[] = {"Sales", "Accounts",  "Shipping",   "Research",
                                   "Legal", "Personnel", "Service",    "Workshop",
                                   "Print", "Library",   "Purchasing", "Training"};
const char *const words[] = {
    "please",    "call",  "before",    "noon",  "on",   "leave",    "until",   "March",   "also",
    "reachable", "via",   "the",       "front", "desk", "mobile",   "number",  "changes", "soon",
    "ask",       "for",   "extension", "when",  "away", "backup",   "contact", "is",      "office",
    "second",    "floor", "building",  "north", "wing", "visitors", "sign",    "in"};

// One list line without its line end, into buf; returns its length.
size_t make_line(char *buf, size_t room)
{
    unsigned roll = below(10000);
    if (roll < 20) // about 0.2 %: a heading for the lines that follow
        return static_cast<size_t>(snprintf(buf, room, ":--- %s department, building %c ---",
                                            pick(departments), 'A' + below(6)));
    const char *surname = roll < 20 + 390 ? pick(kraus_names) : pick(surnames);
    int n = snprintf(buf, room, "%s, %s", surname, pick(first_names));
    n += snprintf(buf + n, room - n, "%*s%-10s Rm %-4u x%04u", 22 - n > 1 ? 22 - n : 1, "",
                  pick(departments), 100 + below(500), below(10000));
    if (roll >= 9970) { // about 0.3 %: a long note that runs over the piece length
        size_t target = 250 + below(500);
        while (static_cast<size_t>(n) < target && static_cast<size_t>(n) + 16 < room)
            n += snprintf(buf + n, room - n, " %s", pick(words));
    }
    return static_cast<size_t>(n);
}

// Names and words with the accented letters of code page 437.
const char *const accented[] = {"M\x81"
                                "ller",
                                "Gr\x84"
                                "fe",
                                "K\x94"
                                "nig",
                                "Jos\x82",
                                "Fran\x87"
                                "ois",
                                "Ma\xa4"
                                "ana",
                                "B\x84"
                                "cker",
                                "Sch\x94"
                                "n",
                                "L\x94"
                                "we",
                                "D\x81"
                                "rr",
                                "H\x82"
                                "l\x8a"
                                "ne",
                                "\x90"
                                "mile",
                                "\x8e"
                                "berle",
                                "\x99"
                                "zt\x81"
                                "rk"};

// One line of the wide list, with its LF, into buf; returns its length.
size_t make_wide_line(char *buf, size_t room)
{
    unsigned roll = below(10000);
    int n;
    if (roll < 20)
        n = snprintf(buf, room, ":=== %s, %s ===", pick(departments), pick(accented));
    else
        n = snprintf(buf, room, "%s %s; %s; ext %04u;",
                     roll < 20 + 390 ? pick(kraus_names) : pick(accented), pick(first_names),
                     pick(departments), below(10000));
    size_t target = 60 + below(3) * 100 + below(340);
    while (static_cast<size_t>(n) < target && static_cast<size_t>(n) + 24 < room)
        n += snprintf(buf + n, room - n, " %s", below(4) == 0 ? pick(accented) : pick(words));
    buf[n++] = '\n';
    return static_cast<size_t>(n);
}

// One line of "ab" again and again, broken by "aa" every 60 characters, with CR LF:
// "ab" 30 times is found in none, though every second place begins it.
size_t make_periodic_line(char *buf, size_t)
{
    size_t n = 0;
    for (unsigned run = 0; run < 4; run++) {
        for (unsigned i = 0; i < 29; i++) {
            buf[n++] = 'a';
            buf[n++] = 'b';
        }
        buf[n++] = 'a';
        buf[n++] = 'a';
    }
    memcpy(buf + n, "\r\n", 2);
    return n + 2;
}

// Short names, those of the first list with an "a" in them, the others without.
const char *const with_a[] = {"Anna", "Carla", "Maria",  "Karin", "Olga",  "Rita",
                              "Tina", "Vera",  "Walter", "Jan",   "Xaver", "Paul"};
const char *const without_a[] = {"Bernd", "Dieter", "Eve", "Heinz", "Ilse", "Lukas", "Niko", "Sven",
                                 "Uwe",   "Yvonne", "Zoe", "Mike",  "Sue",  "Tom",   "Liz"};

// One short line with CR LF, a name and an extension, 8 to 13 bytes: three
// lines in four hold an "a", in runs of four lines on average, so that a search
// for "a" prints a few lines, skips one, prints a few more.
size_t make_short_line(char *buf, size_t room)
{
    const char *name = below(4) != 0 ? pick(with_a) : pick(without_a);
    int n = snprintf(buf, room, "%s x%03u\r\n", name, below(1000));
    return static_cast<size_t>(n);
}

size_t make_phone_line(char *buf, size_t room)
{
    size_t n = make_line(buf, room - 2);
    buf[n++] = '\r';
    buf[n++] = '\n';
    return n;
}

int make_list(unsigned long long bytes, const char *path, size_t (*line_of)(char *, size_t))
{
    FILE *f = fopen(path, "wb");
    if (f == nullptr) {
        perror(path);
        return 1;
    }
    static char out[1 << 20];
    size_t used = 0;
    unsigned long long total = 0;
    char line[1024];
    while (total < bytes) {
        size_t n = line_of(line, sizeof line);
        if (used + n > sizeof out) {
            fwrite(out, 1, used, f);
            used = 0;
        }
        memcpy(out + used, line, n);
        used += n;
        total += n;
    }
    fwrite(out, 1, used, f);
    return fclose(f) == 0 ? 0 : 1;
}

void put_text(unsigned char *rec, unsigned offset, const char *text, unsigned room)
{
    size_t n = strlen(text);
    memcpy(rec + offset, text, n < room ? n : room);
}

void make_record(unsigned char *rec, unsigned long i)
{
    memset(rec, 0, 128);
    char name[64];
    unsigned roll = below(1000);
    if (i % 1000 == 0) { // a host record, then its users
        snprintf(name, sizeof name, "HOST%05lu", i / 1000);
        rec[0] = 0;
        put_text(rec, 2, name, 18);
        snprintf(name, sizeof name, "%s office, %s", pick(departments), pick(surnames));
        put_text(rec, 21, name, 42);
        put_text(rec, 64, "HAYES", 8);
        rec[73] = static_cast<unsigned char>(1 + below(4));
        rec[88] = static_cast<unsigned char>(below(4));
        put_text(rec, 89, "HUB", 8);
        rec[98] = 0x80;
        rec[99] = 0x25; // 9600
        snprintf(name, sizeof name, "SN-%08u", rnd());
        put_text(rec, 100, name, 16);
        rec[117] = static_cast<unsigned char>(below(4));
        put_text(rec, 118, pick(departments), 8);
        rec[127] = static_cast<unsigned char>(below(2));
        return;
    }
    if (roll < 5) { // records of other types are skipped by the report
        rec[0] = static_cast<unsigned char>(3 + below(4));
        return;
    }
    const char *sur = pick(surnames);
    snprintf(name, sizeof name, "%.7s%c", sur, 'A' + below(26));
    put_text(rec, 1, name, 8);
    snprintf(name, sizeof name, "%s%s %s", roll < 25 ? "-" : "", pick(first_names), sur);
    if (roll < 600) {
        rec[0] = 2;
        put_text(rec, 10, name, 100);
    } else {
        rec[0] = 8;
        put_text(rec, 10, name, 24);
        snprintf(name, sizeof name, "REMOTE%03u", below(1000));
        put_text(rec, 35, name, 40);
    }
}

int make_netdir(unsigned long records, const char *path)
{
    FILE *f = fopen(path, "wb");
    if (f == nullptr) {
        perror(path);
        return 1;
    }
    unsigned char rec[128];
    for (unsigned long i = 0; i < records; i++) {
        make_record(rec, i);
        fwrite(rec, 1, sizeof rec, f);
    }
    return fclose(f) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && strcmp(argv[1], "list") == 0)
        return make_list(strtoull(argv[2], nullptr, 10), argv[3], make_phone_line);
    if (argc == 4 && strcmp(argv[1], "wide") == 0)
        return make_list(strtoull(argv[2], nullptr, 10), argv[3], make_wide_line);
    if (argc == 4 && strcmp(argv[1], "periodic") == 0)
        return make_list(strtoull(argv[2], nullptr, 10), argv[3], make_periodic_line);
    if (argc == 4 && strcmp(argv[1], "short") == 0)
        return make_list(strtoull(argv[2], nullptr, 10), argv[3], make_short_line);
    if (argc == 4 && strcmp(argv[1], "netdir") == 0)
        return make_netdir(strtoul(argv[2], nullptr, 10), argv[3]);
    fprintf(
        stderr,
        "usage: make_data list|wide|periodic|short BYTES PATH | make_data netdir RECORDS PATH\n");
    return 2;
}
