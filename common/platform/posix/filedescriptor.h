/*
 * Move-only owner of one POSIX file descriptor, where -1 means none; reset closes the held
 * descriptor before taking the new value, so each descriptor is closed once, by its last owner.
 */
#pragma once

#include <unistd.h>

#include <utility>

// Owns one file descriptor and closes it.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        // The self-check keeps a self-move from closing the descriptor it would keep.
        if (this != &other) reset(std::exchange(other.fd, -1));
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    void reset(int value = -1) {
        if (fd >= 0) ::close(fd);
        fd = value;
    }
    int get() const { return fd; }
    bool isOpen() const { return fd >= 0; }

private:
    int fd = -1;
};
