#include "host/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

int output_is_terminal = -1;  // not known yet

}  // namespace

void open_standard_descriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor: `fd` itself, the ones below it being open.
        const int null = ::open("/dev/null", O_RDONLY);
        if (null < 0) std::_Exit(1);  // no /dev/null, no terminal either
        if (null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    output_is_terminal = ::isatty(STDOUT_FILENO) ? 1 : 0;
}

bool standard_output_is_terminal() {
    if (output_is_terminal < 0) output_is_terminal = ::isatty(STDOUT_FILENO) ? 1 : 0;
    return output_is_terminal == 1;
}

bool standard_output_written() {
    if (std::fflush(stdout) != 0) return false;
    if (std::ferror(stdout)) {
        errno = EIO;
        return false;
    }
    const int copy = ::dup(STDOUT_FILENO);
    return copy >= 0 && ::close(copy) == 0;
}
