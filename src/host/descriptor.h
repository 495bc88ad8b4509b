// An open file descriptor that closes itself, and what is asked of a descriptor as such.
#pragma once

class Descriptor {
  public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }

    bool is_open() const { return fd_ >= 0; }
    int get() const { return fd_; }
    // Gives the descriptor up without closing it.
    int release();
    // False, errno set, when the close failed; a descriptor not open closes successfully.
    bool close();

  private:
    int fd_ = -1;
};

// Whether `fd` is open on a terminal.
bool is_terminal(int fd);
