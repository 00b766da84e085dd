// floor_map.cpp - the memory floors of a list scan: map the list and look at every byte once, or write it all.
//
//   floor_map memchr FILE [WINDOW_MIB]  maps FILE (whole, or in windows of WINDOW_MIB)
//                                       and searches it for a byte it does not hold
//   floor_map write FILE [WINDOW_MIB]   maps FILE and writes all of it to standard output
//
// No scan can look at the list's bytes in less time than the first, nor print every
// line in less time than the second.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 3 || (strcmp(argv[1], "memchr") != 0 && strcmp(argv[1], "write") != 0)) {
        fprintf(stderr, "usage: floor_map memchr|write FILE [WINDOW_MIB]\n");
        return 2;
    }
    bool writing = strcmp(argv[1], "write") == 0;
    int fd = open(argv[2], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        perror(argv[2]);
        return 1;
    }
    size_t size = static_cast<size_t>(st.st_size);
    size_t window = argc > 3 ? static_cast<size_t>(atol(argv[3])) << 20 : size;
    if (window == 0)
        window = size;
    size_t found = 0;
    for (size_t off = 0; off < size; off += window) {
        size_t n = size - off < window ? size - off : window;
        int flags = MAP_SHARED | (window < size ? MAP_POPULATE : 0);
        void *p = mmap(nullptr, n, PROT_READ, flags, fd, static_cast<off_t>(off));
        if (p == MAP_FAILED) {
            perror("mmap");
            return 1;
        }
        if (window >= size)
            madvise(p, n, MADV_SEQUENTIAL);
        const char *c = static_cast<const char *>(p);
        if (writing) {
            for (size_t done = 0; done < n;) {
                ssize_t w = write(1, c + done, n - done);
                if (w <= 0) {
                    perror("write");
                    return 1;
                }
                done += static_cast<size_t>(w);
            }
        } else if (memchr(c, 0x01, n) != nullptr) {
            found++;
        }
        munmap(p, n);
    }
    if (!writing)
        printf("%zu\n", found);
    return 0;
}
