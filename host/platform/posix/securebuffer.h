#pragma once

#include <cstddef>

// A small buffer for a secret, such as a PIN or a line of text that carries one. Its bytes live
// in one block of memory of a fixed capacity, taken once (they never move, so no stale copy is
// left behind by a reallocation), kept out of swap and core dumps where the system allows, and
// overwritten with zeros whenever bytes are removed and when the buffer is destroyed. A NUL
// always follows the bytes. It cannot be copied: whoever needs the secret reads it in place.
class SecureBuffer {
public:
    explicit SecureBuffer(std::size_t capacity);
    ~SecureBuffer();
    SecureBuffer(const SecureBuffer&) = delete;
    SecureBuffer& operator=(const SecureBuffer&) = delete;

    // False, and nothing appended, when the bytes do not fit.
    bool append(const char* bytes, std::size_t count);
    bool append(char byte) { return append(&byte, 1); }
    // Makes the buffer hold size bytes (at most its capacity): bytes that are added are zeros,
    // bytes that are removed are wiped. False when size is beyond the capacity.
    bool resize(std::size_t size);
    // Removes the first count bytes; the rest moves to the front and the freed end is wiped.
    void eraseFront(std::size_t count);
    void clear() { resize(0); }

    char* data() { return block; }
    const char* data() const { return block; }
    const char* c_str() const { return block; }
    std::size_t size() const { return used; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return used == 0; }

private:
    char* block = nullptr;
    std::size_t capacity_ = 0;
    std::size_t mappedBytes = 0;
    std::size_t used = 0;
};
