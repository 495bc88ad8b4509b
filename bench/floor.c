/* The floor of the terminal bench: the least a program can do to show zel's first screen and
 * move its bar. It sends bytes recorded from zel: the whole first screen in one write, then for
 * each key the changed cells of one step, and nothing else: no file to read but the recording,
 * no library but libc, no screen model.
 *
 *   floor RECORDING    (chunks of a 4-byte little-endian length and that many bytes: the first
 *                       screen, then one step each; Enter ends the run)
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static char recording[1 << 20];

static void send_all(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n <= 0) return;
        bytes += n;
        length -= (size_t)n;
    }
}

/* The next chunk at *at: its bytes and length; 0 at the end. */
static size_t chunk(size_t size, size_t* at, const char** bytes) {
    unsigned char n[4];
    if (*at + 4 > size) return 0;
    memcpy(n, recording + *at, 4);
    size_t length = n[0] | n[1] << 8 | n[2] << 16 | (size_t)n[3] << 24;
    if (*at + 4 + length > size) return 0;
    *bytes = recording + *at + 4;
    *at += 4 + length;
    return length;
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    int file = open(argv[1], O_RDONLY);
    ssize_t size = file < 0 ? -1 : read(file, recording, sizeof recording);
    if (size <= 0) return 2;
    close(file);
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
    struct termios saved, raw;
    if (tty < 0 || tcgetattr(tty, &saved) != 0) return 2;
    raw = saved;
    raw.c_lflag &= ~(ICANON | ECHO | ISIG);
    raw.c_iflag &= ~(ICRNL | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(tty, TCSANOW, &raw);
    size_t at = 0;
    const char* bytes = NULL;
    size_t length = chunk((size_t)size, &at, &bytes);
    send_all(tty, bytes, length);
    char key[64];
    for (ssize_t n; (n = read(tty, key, sizeof key)) > 0;) {
        if (memchr(key, '\r', (size_t)n)) break;
        /* A terminal's answer (a cursor report, ...) is no key. */
        if (key[n - 1] == 'R' && memchr(key, ';', (size_t)n)) continue;
        length = chunk((size_t)size, &at, &bytes);
        send_all(tty, bytes, length);
    }
    tcsetattr(tty, TCSANOW, &saved);
    send_all(tty, "\33[?1049l", 8);
    return 0;
}
