/*
 * Ownership moves through release(), which leaves -1 behind, so the old holder's close does
 * nothing.
 */
#include "host/descriptor.h"

#include <unistd.h>

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

int Descriptor::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool Descriptor::close() {
    if (fd_ < 0) return true;
    // Given up first, so a failed close is never repeated.
    const int fd = release();
    return ::close(fd) == 0;
}

bool is_terminal(int fd) {
    return ::isatty(fd) != 0;
}
